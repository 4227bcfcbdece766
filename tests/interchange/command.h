// SPDX-License-Identifier: MIT
// Runs `scrollkit palette ...` or `scrollkit font ...` in this process, with
// its output captured.
#pragma once

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/scrollkit/font_command.h"
#include "tools/scrollkit/font_interchange_command.h"
#include "tools/scrollkit/palette_command.h"

struct CommandOutcome {
  int status = 0;
  std::string out;
  std::string err;
};

inline CommandOutcome RunScrollkitCommand(const std::vector<std::string>& args) {
  CLI::App app("scrollkit");
  scrollkit::AddFontCommand(app);
  scrollkit::AddFontInterchangeCommands(*app.get_subcommand("font"));
  scrollkit::AddPaletteCommand(app);
  std::ostringstream out;
  std::ostringstream err;
  std::streambuf* old_out = std::cout.rdbuf(out.rdbuf());
  std::streambuf* old_err = std::cerr.rdbuf(err.rdbuf());
  CommandOutcome result;
  std::vector<const char*> argv{"scrollkit"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::RuntimeError& stop) {
    result.status = stop.get_exit_code();
  } catch (const CLI::ParseError& error) {
    result.status = app.exit(error) == 0 ? 0 : 64;
  }
  std::cout.rdbuf(old_out);
  std::cerr.rdbuf(old_err);
  result.out = out.str();
  result.err = err.str();
  return result;
}

// The names in a folder, sorted: to show that a failed command wrote nothing.
inline std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// A parameterised case's name: the `name` field of its table row.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& row) {
  return row.param.name;
}
