// SPDX-License-Identifier: MIT
// Every command's help, walked from `scrollkit --help` down: each ends with
// its exit statuses, keeps within the width, says the same words for
// -h,--help and for its sections, and repeats none of its parent's footer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/help_tree.h"

namespace {

using clitest::AllHelpPages;
using clitest::CommandName;
using clitest::HelpPage;

constexpr std::size_t kWidth = 80;

// What follows the last section of options, files or commands: the footer.
std::string Footer(const std::string& help) {
  std::vector<std::string> blocks;
  std::size_t start = 0;
  while (start < help.size()) {
    std::size_t end = help.find("\n\n", start);
    if (end == std::string::npos) end = help.size();
    blocks.push_back(help.substr(start, end - start));
    start = end + 2;
  }
  std::size_t last_section = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    for (const char* label : {"Options:", "Files:", "Commands:"}) {
      if (blocks[i].starts_with(label)) last_section = i + 1;
    }
  }
  std::string footer;
  for (std::size_t i = last_section; i < blocks.size(); ++i)
    footer += (footer.empty() ? "" : "\n\n") + blocks[i];
  while (!footer.empty() && (footer.back() == '\n' || footer.front() == '\n')) {
    if (footer.back() == '\n') footer.pop_back();
    if (!footer.empty() && footer.front() == '\n') footer.erase(0, 1);
  }
  return footer;
}

// `footer` without its "Exit status:" paragraph: from those words to the end of
// the first line that ends a sentence.
std::string WithoutExitStatus(const std::string& footer) {
  const std::size_t start = footer.find("Exit status: ");
  if (start == std::string::npos) return footer;
  std::size_t end = start;
  while (end < footer.size()) {
    std::size_t line_end = footer.find('\n', end);
    if (line_end == std::string::npos) line_end = footer.size();
    end = line_end + 1;
    if (footer[line_end - 1] == '.') break;
  }
  std::string rest = footer.substr(0, start) + (end < footer.size() ? footer.substr(end) : "");
  while (!rest.empty() && rest.back() == '\n') rest.pop_back();
  return rest;
}

TEST(HelpPages, TheWalkFindsEveryCommand) {
  std::vector<std::string> names;
  for (const HelpPage& page : AllHelpPages()) names.push_back(CommandName(page.command));
  for (const char* command :
       {"scrollkit run", "scrollkit play", "scrollkit new", "scrollkit page", "scrollkit gallery",
        "scrollkit font info", "scrollkit font sheet", "scrollkit font export",
        "scrollkit font import", "scrollkit font copy", "scrollkit palette convert",
        "scrollkit palette show"})
    EXPECT_NE(std::find(names.begin(), names.end(), command), names.end()) << command;
}

TEST(HelpPages, EveryCommandsHelpIsInThePacksOneForm) {
  for (const HelpPage& page : AllHelpPages()) {
    const std::string name = CommandName(page.command);
    SCOPED_TRACE(name);
    ASSERT_FALSE(page.text.empty());
    EXPECT_NE(page.text.find("\nExit status: "), std::string::npos) << "no exit status:\n"
                                                                    << page.text;
    std::istringstream lines(page.text);
    std::string line;
    bool help_flag = false;
    while (std::getline(lines, line)) {
      EXPECT_LE(line.size(), kWidth) << "too wide: " << line;
      if (line.starts_with("  -h,--help")) {
        help_flag = true;
        EXPECT_NE(line.find("show this help and end"), std::string::npos) << line;
      }
      for (const char* foreign : {"Positionals:", "Subcommands:", "POSITIONALS:", "SUBCOMMANDS:"})
        EXPECT_NE(line, foreign);
    }
    EXPECT_TRUE(help_flag) << page.text;
    EXPECT_EQ(page.text.find("Print this help message and exit"), std::string::npos);
    // A line of words that ends before the width while its next word would
    // have fitted is a wrap made by hand at the wrong place.
    std::istringstream again(page.text);
    std::string previous;
    while (std::getline(again, line)) {
      const bool words = !previous.empty() && previous.front() != ' ' && !line.empty() &&
                         line.front() != ' ' && std::islower(static_cast<unsigned char>(line[0]));
      if (words) {
        const std::string next = line.substr(0, line.find(' '));
        EXPECT_GT(previous.size() + 1 + next.size(), kWidth) << "broken wrap:\n"
                                                             << previous << "\n"
                                                             << line;
      }
      previous = line;
    }
    if (page.parent != nullptr) {
      const std::string parent_footer = Footer(page.parent->text);
      const std::string footer = Footer(page.text);
      // The exit statuses may be the same; the rest of the parent's footer is not repeated.
      const std::string parent_rest = WithoutExitStatus(parent_footer);
      if (!parent_rest.empty()) {
        EXPECT_EQ(footer.find(parent_rest), std::string::npos) << "repeats its parent's footer:\n"
                                                               << parent_rest;
      }
    }
  }
}

}  // namespace
