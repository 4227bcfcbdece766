// SPDX-License-Identifier: MIT
// Starting one program of the pack in a process of its own, with the runner's
// request in its environment.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "vpc/runner/runner_config.h"

namespace scrollkit {

struct Launch {
  std::filesystem::path executable;
  std::vector<std::string> args;  // the program's command line, after its name
  std::filesystem::path folder;   // where it runs; empty: the current folder
  vpc::RunnerConfig config;
};

// Runs the program to its end and returns its exit status (128 + the signal
// number when a signal ended it, 126 when it could not be started).
int RunToEnd(const Launch& launch);

}  // namespace scrollkit
