// SPDX-License-Identifier: MIT
// Every command of `scrollkit`, found by walking its help from the top:
// each help's "Commands:" names the commands under it.
#pragma once

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace clitest {

struct HelpPage {
  std::vector<std::string> command;  // {"font", "import"}; {} for scrollkit itself
  std::string text;                  // its --help
  const HelpPage* parent = nullptr;
};

inline std::string CommandName(const std::vector<std::string>& command) {
  std::string name = "scrollkit";
  for (const std::string& word : command) name += " " + word;
  return name;
}

// The commands a help lists: the lines "  NAME  ..." after "Commands:".
inline std::vector<std::string> ListedCommands(const std::string& help) {
  std::vector<std::string> names;
  std::istringstream lines(help);
  std::string line;
  bool inside = false;
  const std::regex entry(R"(^  ([a-z][a-z-]*)( .*)?$)");
  while (std::getline(lines, line)) {
    if (line == "Commands:") {
      inside = true;
    } else if (line.empty()) {
      inside = false;
    } else if (std::smatch match; inside && std::regex_match(line, match, entry)) {
      names.push_back(match[1]);
    }
  }
  return names;
}

// scrollkit's help and that of every command under it, parents first.
inline const std::vector<HelpPage>& AllHelpPages() {
  static const std::vector<HelpPage> pages = [] {
    std::vector<HelpPage> found;
    found.reserve(64);  // parents are pointed to: no reallocation
    const sktest::TempDir dir;
    found.push_back({{}, sktest::RunScrollkit({"--help"}, dir.path()).out, nullptr});
    for (std::size_t i = 0; i < found.size(); ++i) {
      for (const std::string& name : ListedCommands(found[i].text)) {
        std::vector<std::string> command = found[i].command;
        command.push_back(name);
        std::vector<std::string> args = command;
        args.push_back("--help");
        found.push_back({command, sktest::RunScrollkit(args, dir.path()).out, &found[i]});
      }
    }
    return found;
  }();
  return pages;
}

}  // namespace clitest
