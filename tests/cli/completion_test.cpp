// SPDX-License-Identifier: MIT
// The bash completion as the build makes it from the roster, sourced in
// bash: the values of --bits, --format and --widths, the commands and fonts
// of `font copy`, and every option that a command's help lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/help_tree.h"
#include "tests/support/run.h"

namespace {

using clitest::AllHelpPages;
using clitest::CommandName;

// The replies of the completion for `words` (after "scrollkit"), the last
// word being the one completed.
std::vector<std::string> Complete(const std::vector<std::string>& words) {
  const sktest::TempDir dir;
  // Inside the script $1 is the completion file, $2 the program and the words start at $3.
  // COMP_WORDS is filled by hand, as bash itself would do it when Tab is pressed.
  std::string script =
      "source \"$1\"\n"
      "COMP_WORDS=(\"$2\"";
  // The braces are needed from the tenth parameter on, since bash reads $10 as $1 followed by a 0.
  // The quotes keep an empty last word as an element of its own: {"font", ""} gives three elements
  // with the program.
  for (std::size_t i = 0; i < words.size(); ++i) script += " \"${" + std::to_string(i + 3) + "}\"";
  // COMP_CWORD is the index of the last element, 2 for {"font", ""}. With no replies printf still
  // prints one blank line, which the reading loop below drops.
  script +=
      ")\n"
      "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
      "_scrollkit\n"
      "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  // With -c, bash takes the first argument after the script as $0; the "-" fills that place, so
  // the completion file becomes $1.
  std::vector<std::string> args = {"-c", script, "-", SCROLLKIT_COMPLETION,
                                   (sktest::BuildDir() / "scrollkit").string()};
  args.insert(args.end(), words.begin(), words.end());
  const sktest::RunResult result = sktest::RunProgram("/bin/bash", args, dir.path());
  EXPECT_EQ(result.exit_code, 0) << result.err;
  std::vector<std::string> replies;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) replies.push_back(line);
  // Sorted so that a whole list can be compared whatever order bash gave the replies in.
  std::sort(replies.begin(), replies.end());
  return replies;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

struct ValueCase {
  const char* name;
  // Without the program's name, which Complete puts in front; an empty last word asks for every
  // value, a begun one only for those that start with it.
  std::vector<std::string> words;
  std::vector<std::string> replies;  // sorted
  bool exactly;                      // false: these among others
};

class CompletionOfAValue : public testing::TestWithParam<ValueCase> {};

TEST_P(CompletionOfAValue, OffersWhatTheOptionTakes) {
  const ValueCase& c = GetParam();
  const std::vector<std::string> replies = Complete(c.words);
  // Comparing whole lists also catches a reply too many or one given twice; the other branch only
  // looks for the named replies.
  if (c.exactly) {
    EXPECT_EQ(replies, c.replies) << Joined(c.words);
  } else {
    for (const std::string& reply : c.replies)
      EXPECT_NE(std::find(replies.begin(), replies.end(), reply), replies.end())
          << reply << " for " << Joined(c.words) << ": " << Joined(replies);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, CompletionOfAValue,
    testing::Values(
        ValueCase{"BitsOfConvert", {"palette", "convert", "IN", "--bits", ""}, {"6", "8"}, true},
        ValueCase{"BitsOfShow", {"palette", "show", "IN", "--bits", ""}, {"6", "8"}, true},
        ValueCase{"BitsOfImport", {"font", "import", "IN", "--bits", "6"}, {"6"}, true},
        ValueCase{"Format",
                  {"palette", "convert", "IN", "OUT", "--format", ""},
                  {"act", "gpl", "hex", "jasc", "pack", "riff"},
                  true},
        ValueCase{"FormatBegun", {"palette", "convert", "--format", "j"}, {"jasc"}, true},
        ValueCase{"Widths", {"font", "import", "S.png", "--widths", ""}, {"auto", "cell"}, true},
        ValueCase{"FontCommands",
                  {"font", ""},
                  {"compile", "copy", "decompile", "export", "import", "info", "sheet"},
                  true},
        ValueCase{"FontsOfCopy", {"font", "copy", "FONT00"}, {"FONT000", "FONT003"}, false},
        ValueCase{
            "Commands", {""}, {"font", "gallery", "new", "page", "palette", "play", "run"}, false},
        ValueCase{"Effect", {"new", "x.show", "--effect", "colw"}, {"colwave"}, true}),
    [](const testing::TestParamInfo<ValueCase>& row) { return std::string(row.param.name); });

// The options a help lists under "Options:": "-o,--output FILE" gives -o and --output.
std::vector<std::string> ListedOptions(const std::string& help) {
  std::vector<std::string> names;
  std::istringstream lines(help);
  bool inside = false;
  // A comma is not in the class, so it parts the short form from the long one.
  const std::regex name(R"(-[-a-z]+)");
  for (std::string line; std::getline(lines, line);) {
    if (line == "Options:") {
      inside = true;
    } else if (line.empty()) {
      // A blank line ends the section, so dashes in a later paragraph are not taken for options.
      inside = false;
    } else if (inside && line.starts_with("  -")) {
      // Cuts the two leading spaces and all from the next space on: "  -o,--output FILE" leaves
      // "-o,--output". If no space follows, the length is still huge after the subtraction and
      // substr stops at the line's end. The iterators below point into this string, so it has to
      // outlive them.
      const std::string names_part = line.substr(2, line.find(' ', 2) - 2);
      for (auto it = std::sregex_iterator(names_part.begin(), names_part.end(), name);
           it != std::sregex_iterator(); ++it)
        names.push_back(it->str());
    }
  }
  return names;
}

TEST(Completion, OffersEveryOptionThatACommandsHelpLists) {
  for (const clitest::HelpPage& page : AllHelpPages()) {
    if (!clitest::ListedCommands(page.text).empty()) continue;  // a command of commands
    SCOPED_TRACE(CommandName(page.command));
    std::vector<std::string> words = page.command;
    // A lone dash as the word being completed asks for options: {"font", "import"} becomes font
    // import -.
    words.push_back("-");
    const std::vector<std::string> replies = Complete(words);
    const std::vector<std::string> options = ListedOptions(page.text);
    // With an empty list the loop below would check nothing and the command would pass unseen.
    EXPECT_FALSE(options.empty());
    for (const std::string& option : options) {
      if (option == "-h") continue;  // --help's short form: the completion offers --help
      EXPECT_NE(std::find(replies.begin(), replies.end(), option), replies.end())
          << option << " is not offered: " << Joined(replies);
    }
  }
}

}  // namespace
