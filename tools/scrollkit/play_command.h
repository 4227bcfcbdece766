// SPDX-License-Identifier: MIT
// `scrollkit play`: the tour of the pack in one window (scrollkit-tour), with
// a menu or the named programs; headless, the demos one after another.
#pragma once

#include <CLI/CLI.hpp>

namespace scrollkit {

void AddPlayCommand(CLI::App& app);

}  // namespace scrollkit
