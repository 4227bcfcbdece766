// SPDX-License-Identifier: MIT
// `scrollkit export NAME.show|PROGRAM -o FILE.COM`: a show, or a demo with
// its own text and font, as one DOS program for a PC with VGA.
#pragma once

#include <CLI/CLI.hpp>
#include <span>
#include <string_view>

namespace scrollkit {

// The effects whose players are built; export refuses the others.
std::span<const std::string_view> ExportableEffects();

void AddExportCommand(CLI::App& app);

}  // namespace scrollkit
