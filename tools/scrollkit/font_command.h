// SPDX-License-Identifier: MIT
// `scrollkit font`: tools for people who make fonts: list a font file's
// records, draw a contact sheet, turn a font back into its text source and
// compile a text source.
#pragma once

#include <CLI/CLI.hpp>

namespace scrollkit {

// Registers the `font` subcommand and its `info`, `sheet`, `decompile` and
// `compile` subcommands.
void AddFontCommand(CLI::App& app);

}  // namespace scrollkit
