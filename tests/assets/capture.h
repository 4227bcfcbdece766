// SPDX-License-Identifier: MIT
// Runs `scrollkit font ...` in this process, with its output captured.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "tests/support/command_capture.h"
#include "tools/scrollkit/font_command.h"

using CommandResult = CapturedCommand;

inline CommandResult RunFontCommand(std::vector<std::string> args) {
  CLI::App app("scrollkit");
  scrollkit::AddFontCommand(app);
  args.insert(args.begin(), "font");
  return RunCapturedCommand(app, args);
}
