// `scrollkit play`: the pack's demos one after another. Escape ends the tour,
// any other key moves on to the next demo.
#pragma once

#include <CLI/CLI.hpp>

namespace scrollkit {

void AddPlayCommand(CLI::App& app);

}  // namespace scrollkit
