// SPDX-License-Identifier: MIT
// The command line of scrollkit: usage errors end with status 64 and say
// what is wrong; help lists the programs and the window's own keys.
#include <gtest/gtest.h>

#include <regex>

#include "tests/runner/support.h"
#include "tests/support/case_names.h"
#include "vpc/base/exit_status.h"

namespace {

using sktest::RunScrollkit;

// Runs scrollkit in a temporary folder and judges it by its exit status and by words in its
// standard output and standard error. The usage errors and the demos stand in tables, and one row
// becomes one named test, so covering a new case means adding a row. Messages are searched for
// single phrases, which leaves the wording around them free to change; the version line is matched
// whole. Each test makes its own folder, so no test depends on files left by another.
struct UsageCase {
  std::vector<std::string> args;
  std::vector<std::string> said;  // all of these appear on standard error
};

// Keys in a list are counted from 1: in "a Foo" the unknown word comes second, so the message must
// say key 2. The scale 17 lies one above the largest allowed value and 0 one below the smallest.
const UsageCase kUsageErrors[] = {
    {{}, {"subcommand"}},
    {{"bogus"}, {"scrollkit"}},
    {{"run"}, {"PROGRAM"}},
    {{"run", "--headless", "--frames", "1", "nosuch"}, {"unknown program \"nosuch\"", "glyedit"}},
    {{"run", "--frames", "0", "simple"}, {"--frames"}},
    {{"run", "--frames", "-3", "simple"}, {"--frames"}},
    {{"run", "--frames", "many", "simple"}, {"--frames"}},
    {{"run", "--scale", "0", "simple"}, {"--scale"}},
    {{"run", "--scale", "17", "simple"}, {"--scale"}},
    {{"run", "--scale", "two", "simple"}, {"--scale"}},
    {{"run", "--keys", "a Foo", "simple"}, {"\"Foo\"", "key 2"}},
    {{"run", "--keys", "Esc Alt+1", "glyedit"}, {"\"Alt+1\"", "key 2"}},
    {{"run", "--inject-fault", "open", "simple"}, {"--inject-fault"}},
    {{"run", "--inject-fault", "grow:1:5", "simple"}, {"--inject-fault"}},
    {{"run", "--inject-fault", "read:0:100", "simple"}, {"--inject-fault"}},
    {{"run", "--nosuch", "simple"}, {"--nosuch"}},
    {{"play", "--headless"}, {"--frames"}},
    {{"play", "--frames", "0"}, {"--frames"}},
};

class UsageErrorTest : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrorTest, EndsWithStatus64AndSaysWhy) {
  const sktest::TempDir dir;
  const sktest::RunResult result = RunScrollkit(GetParam().args, dir.path());
  EXPECT_EQ(result.exit_code, vpc::exit_status::kUsage) << result.err;
  for (const std::string& words : GetParam().said) {
    EXPECT_NE(result.err.find(words), std::string::npos) << "missing: " << words << "\n"
                                                         << result.err;
  }
  // The complaint goes to standard error alone, so a caller that reads standard output gets
  // nothing it could take for a result.
  EXPECT_TRUE(result.out.empty()) << result.out;
}

// GoogleTest needs a name that is not empty and is unique in the suite. The arguments joined by
// spaces give it, after CaseName has made them fit; the row without arguments would give an empty
// string, so it gets a fixed name.
std::string UsageCaseName(const testing::TestParamInfo<UsageCase>& info) {
  std::string words;
  for (const std::string& arg : info.param.args) words += arg + " ";
  return info.param.args.empty() ? "no_arguments" : sktest::CaseName(words);
}

INSTANTIATE_TEST_SUITE_P(Cases, UsageErrorTest, testing::ValuesIn(kUsageErrors), UsageCaseName);

// These demos read no list of keys that could end them, so a headless run needs a frame count.
// showtext and glyedit are checked separately below.
const char* const kDemos[] = {"simple",  "sinestrip", "bouncer", "linked", "pingpong",
                              "colwave", "flybar",    "bars",    "water"};

class HeadlessDemoTest : public testing::TestWithParam<const char*> {};

TEST_P(HeadlessDemoTest, NeedsFrames) {
  const sktest::TempDir dir;
  const sktest::RunResult result = RunScrollkit({"run", "--headless", GetParam()}, dir.path());
  EXPECT_EQ(result.exit_code, vpc::exit_status::kUsage);
  EXPECT_NE(result.err.find("needs --frames"), std::string::npos) << result.err;
}

// The demo names serve as test names unchanged, so a name added to kDemos may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Demos, HeadlessDemoTest, testing::ValuesIn(kDemos),
                         [](const auto& test_case) { return std::string(test_case.param); });

// Only the usage status and the mention of --frames are ruled out. How the run ends is left open,
// since neither keys nor data files are given here.
TEST(HeadlessTest, ProgramsThatReadKeysNeedNoFrames) {
  const sktest::TempDir dir;
  for (const char* program : {"showtext", "glyedit"}) {
    const sktest::RunResult result = RunScrollkit({"run", "--headless", program}, dir.path());
    EXPECT_NE(result.exit_code, vpc::exit_status::kUsage) << program << ": " << result.err;
    EXPECT_EQ(result.err.find("--frames"), std::string::npos) << program << ": " << result.err;
  }
}

TEST(HelpTest, ListsCommandsProgramsAndWindowKeys) {
  const sktest::TempDir dir;
  const sktest::RunResult result = RunScrollkit({"--help"}, dir.path());
  // Help that was asked for is a result, not an error: status 0, and the text on standard output.
  EXPECT_EQ(result.exit_code, 0);
  for (const char* words :
       {"run", "play", "simple", "sinestrip", "bouncer", "linked", "pingpong", "colwave", "flybar",
        "bars", "water", "showtext", "glyedit", "Alt+Enter"}) {
    EXPECT_NE(result.out.find(words), std::string::npos) << words;
  }
}

// The version of the project and the revision it was built from: a git
// commit, or a word that it was not built from a checkout.
TEST(VersionTest, NamesTheProjectVersionAndTheRevision) {
  const sktest::TempDir dir;
  const sktest::RunResult result = RunScrollkit({"--version"}, dir.path());
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // regex_match must cover the whole output, so one line with its newline is allowed and nothing
  // after it. The part in brackets is either "git" with a revision such as 1a2b3c4 or the fixed
  // words.
  const std::regex expected(std::string("scrollkit ") + SCROLLKIT_PROJECT_VERSION +
                            R"( \((git [0-9a-z.-]+|not built from a git checkout)\)\n)");
  EXPECT_TRUE(std::regex_match(result.out, expected)) << result.out;
  EXPECT_TRUE(result.err.empty()) << result.err;
}

TEST(HelpTest, RunHelpDescribesEveryOption) {
  const sktest::TempDir dir;
  const sktest::RunResult result = RunScrollkit({"run", "--help"}, dir.path());
  EXPECT_EQ(result.exit_code, 0);
  for (const char* words : {"PROGRAM", "ARGS", "--headless", "--frames", "--keys", "--dump",
                            "--png", "--gif", "--scale", "glyedit", "Alt+Enter", "124"}) {
    EXPECT_NE(result.out.find(words), std::string::npos) << words;
  }
  // The test hook stays out of the help.
  EXPECT_EQ(result.out.find("inject"), std::string::npos);
}

TEST(HelpTest, PlayHelpSaysHowTheTourEnds) {
  const sktest::TempDir dir;
  const sktest::RunResult result = RunScrollkit({"play", "--help"}, dir.path());
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(result.out.find("Escape"), std::string::npos);
}

}  // namespace
