// SPDX-License-Identifier: MIT
// `scrollkit run [OPTIONS] PROGRAM [ARGS...]`: one program of the pack, in a
// window or headless, with recordings.
#pragma once

#include <CLI/CLI.hpp>

namespace scrollkit {

void AddRunCommand(CLI::App& app);

}  // namespace scrollkit
