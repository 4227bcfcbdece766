// SPDX-License-Identifier: MIT
// The command line of `scrollkit font`: each command's help shows its own
// options in the pack's words; numbers out of range and unknown or missing
// subcommands are refused with status 64, naming the word and the choices.
#include <gtest/gtest.h>

#include "tests/font_commands/case_name.h"
#include "tests/font_commands/tool_run.h"
#include "vpc/base/exit_status.h"

namespace {

using fonttest::RunTool;
using fonttest::ToolRun;

// Runs the tool once per table row and judges it by its exit code and by text found or absent on
// its two output streams. HelpCase rows feed FontHelpTest, which wants status 0 and the wording on
// standard output; RefusalCase rows feed FontRefusalTest, which wants the usage status, the
// wording on standard error and an empty standard output. Matching is by plain substring, so
// layout and order may change but the quoted wording may not. Each row runs in a temporary folder
// of its own with no files put in it, so no row depends on another.
struct HelpCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> shown;      // its own options
  std::vector<std::string> not_shown;  // other commands' options
};

// Each entry is one unbroken stretch of the help: "--scale N" pins the option, its value name and
// the single space between them, while "1..16" is searched for on its own and may stand anywhere.
const HelpCase kHelps[] = {
    {"Font", {"font", "--help"}, {"info", "sheet", "decompile", "compile"}, {"--scale"}},
    {"Info", {"font", "info", "--help"}, {"FILE.GLY", "palette"}, {"--scale", "--output"}},
    {"Sheet",
     {"font", "sheet", "--help"},
     {"--scale N", "1..16", "--columns N", "1..64", "-o,--output FILE.png", "beside the font"},
     {"--palette-out"}},
    {"Decompile",
     {"font", "decompile", "--help"},
     {"--palette-out SOURCE", "-o,--output SOURCE"},
     {"--scale", "--columns"}},
    {"Compile",
     {"font", "compile", "--help"},
     {"-o,--output FILE", "NAME.gly.txt -> NAME.GLY"},
     {"--scale", "--palette-out"}},
};

// What the help of the whole tool says, and the parser's own words.
const char* const kNeverInAFontHelp[] = {"Programs:", "Alt+Enter", "Ctrl+F5", "INT",
                                         "TEXT",      "REQUIRED",  "[1 - 16]"};

class FontHelpTest : public testing::TestWithParam<HelpCase> {};

TEST_P(FontHelpTest, ShowsItsOwnOptionsOnly) {
  const sktest::TempDir dir;
  const ToolRun run = RunTool(GetParam().args, dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  for (const std::string& words : GetParam().shown)
    EXPECT_NE(run.out.find(words), std::string::npos) << words << "\n" << run.out;
  for (const std::string& words : GetParam().not_shown)
    EXPECT_EQ(run.out.find(words), std::string::npos) << words << "\n" << run.out;
  // Case counts in these searches: a help line with the word PRINT would fail on "INT", while
  // print passes.
  for (const std::string words : kNeverInAFontHelp)
    EXPECT_EQ(run.out.find(words), std::string::npos) << words << "\n" << run.out;
  EXPECT_NE(run.out.find("Exit status:"), std::string::npos) << run.out;
}

// RowName turns each row's name into the test's name, so a new row needs a unique one made of
// letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(EveryCommand, FontHelpTest, testing::ValuesIn(kHelps),
                         fonttest::RowName());

struct RefusalCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> said;  // on standard error
};

// The scale rows sit around the range 1 to 16: 0 is just below, 17 just above, 1.5 inside but not
// whole, and the twenty-digit number does not fit in 64 bits, yet must be quoted back as typed.
// F.GLY is never made, so the command line has to be judged ahead of the files.
const RefusalCase kRefusals[] = {
    {"ScaleNotANumber",
     {"font", "sheet", "F.GLY", "-o", "x.png", "--scale", "abc"},
     {"--scale: takes a whole number from 1 to 16, not \"abc\""}},
    {"ScaleZero",
     {"font", "sheet", "F.GLY", "-o", "x.png", "--scale", "0"},
     {"--scale: takes a whole number from 1 to 16, not \"0\""}},
    {"ScaleTooLarge",
     {"font", "sheet", "F.GLY", "-o", "x.png", "--scale", "17"},
     {"--scale: takes a whole number from 1 to 16, not \"17\""}},
    {"ScaleNotWhole", {"font", "sheet", "F.GLY", "-o", "x.png", "--scale", "1.5"}, {"not \"1.5\""}},
    {"ScaleFarTooLarge",
     {"font", "sheet", "F.GLY", "-o", "x.png", "--scale", "99999999999999999999"},
     {"not \"99999999999999999999\""}},
    {"Columns",
     {"font", "sheet", "F.GLY", "-o", "x.png", "--columns", "65"},
     {"--columns: takes a whole number from 1 to 64, not \"65\""}},
    {"MissingValue",
     {"font", "sheet", "F.GLY", "-o"},
     {"scrollkit: --output needs a value: FILE.png", "Run 'scrollkit font sheet --help'"}},
    {"MissingFile", {"font", "compile"}, {"SOURCE is required", "'scrollkit font compile --help'"}},
    {"ExtraWords",
     {"font", "sheet", "a", "b", "c", "d", "-o", "x.png"},
     {"'scrollkit font sheet' does not take \"c\" \"d\""}},
    {"UnknownOption", {"font", "info", "--bogus", "F.GLY"}, {"does not take \"--bogus\""}},
    {"UnknownCommand", {"bogus"}, {"unknown command \"bogus\"", "run", "play", "font", "gallery"}},
    {"UnknownFontCommand",
     {"font", "bogus"},
     {"unknown font command \"bogus\"", "info", "sheet", "decompile", "compile",
      "Run 'scrollkit font --help'"}},
    {"NoCommand", {}, {"scrollkit: a subcommand is needed (commands: ", "run", "font"}},
    {"NoFontCommand",
     {"font"},
     {"scrollkit: font needs a subcommand (font commands: ", "info", "sheet", "decompile",
      "compile", "Run 'scrollkit font --help'"}},
};

class FontRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(FontRefusalTest, EndsWithStatus64InThePacksWords) {
  const sktest::TempDir dir;
  const ToolRun run = RunTool(GetParam().args, dir.path());
  EXPECT_EQ(run.exit_code, vpc::exit_status::kUsage) << run.err;
  for (const std::string& words : GetParam().said)
    EXPECT_NE(run.err.find(words), std::string::npos) << words << "\n" << run.err;
  EXPECT_EQ(run.err.find("Could not convert"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("A subcommand is required"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("The following argument"), std::string::npos) << run.err;
  // The spaces on both sides matter: "SOURCE is required" from the MissingFile row is allowed as
  // long as no space follows it.
  EXPECT_EQ(run.err.find(" required "), std::string::npos) << run.err;
  // A message sent to both streams would pass the searches above; this catches it.
  EXPECT_TRUE(run.out.empty()) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, FontRefusalTest, testing::ValuesIn(kRefusals), fonttest::RowName());

}  // namespace
