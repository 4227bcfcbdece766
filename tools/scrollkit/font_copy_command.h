// SPDX-License-Identifier: MIT
// `scrollkit font copy NAME`: a font of the pack (NAME.GLY and NAME.PAL)
// copied into the current folder, where glyedit edits it.
#pragma once

namespace CLI {
class App;
}

namespace scrollkit {

// Adds `copy` to the `font` command.
void AddFontCopyCommand(CLI::App& font);

}  // namespace scrollkit
