// SPDX-License-Identifier: MIT
// `scrollkit font export` and `scrollkit font import`: pack fonts out to
// AngelCode BMFont files and in from BMFont files and PNG sheets.
#pragma once

#include <CLI/CLI.hpp>

namespace scrollkit {

// Adds `export` and `import` to the `font` subcommand.
void AddFontInterchangeCommands(CLI::App& font);

}  // namespace scrollkit
