// SPDX-License-Identifier: MIT
// `scrollkit edit [FILE]`: the mouse font editor (tools/edit/), and its
// headless front, which replays a script of events and writes the picture.
#pragma once

namespace CLI {
class App;
}

namespace scrollkit {

void AddEditCommand(CLI::App& app);

}  // namespace scrollkit
