// SPDX-License-Identifier: MIT
// `scrollkit palette`: palettes between the pack's .PAL and the formats of
// other tools, and a picture of a palette's 256 colours.
#pragma once

#include <CLI/CLI.hpp>

namespace scrollkit {

// Registers the `palette` subcommand with `convert` and `show`.
void AddPaletteCommand(CLI::App& app);

}  // namespace scrollkit
