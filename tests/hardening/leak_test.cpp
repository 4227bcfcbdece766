// SPDX-License-Identifier: MIT
// Memory: a normal short headless run of every program ends with no leak and
// no memory error under valgrind memcheck (the sanitizer build checks the same
// with LeakSanitizer, which reports at every program's exit).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "tests/hardening/fixture.h"
#include "tests/support/run.h"

namespace {

using hardening::Program;

bool HaveValgrind() {
  return std::system("valgrind --version >/dev/null 2>&1") == 0;
}

std::vector<Program> AllPrograms() {
  std::vector<Program> programs = hardening::FilePrograms();
  programs.push_back({"linked", "", {"--frames", "3"}, {}, false});
  programs.push_back({"pingpong", "", {"--frames", "3"}, {}, false});
  return programs;
}

class NoLeak : public testing::TestWithParam<Program> {};

TEST_P(NoLeak, NormalRunEndsWithoutLeakOrMemoryError) {
  const Program& program = GetParam();
  if (!HaveValgrind()) GTEST_SKIP() << "valgrind is not installed";
  if (!hardening::ProgramBuilt(program.name)) GTEST_SKIP() << program.name << " is not built yet";
  sktest::TempDir folder;
  if (!program.font.empty()) {
    sktest::WriteBytes(folder / (program.font + ".PAL"), hardening::FixturePalette());
    sktest::WriteBytes(folder / (program.font + ".GLY"), hardening::FixtureFont());
  }
  // valgrind follows `scrollkit run` into the program process it starts.
  std::string command = "cd '" + folder.path().string() +
                        "' && valgrind --trace-children=yes --leak-check=full --error-exitcode=99 "
                        "--quiet '" +
                        (sktest::BuildDir() / "scrollkit").string() + "' run --headless";
  for (const std::string& arg : program.run) command += " '" + arg + "'";
  command += " " + program.name;
  for (const std::string& arg : program.args) command += " '" + arg + "'";
  command += " </dev/null >/dev/null 2>valgrind.log";
  const int status = std::system(command.c_str());
  const std::vector<std::uint8_t> log = sktest::ReadBytes(folder / "valgrind.log");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program.name << ":\n"
                                                             << std::string(log.begin(), log.end());
}

std::string ProgramName(const testing::TestParamInfo<Program>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, NoLeak, testing::ValuesIn(AllPrograms()), ProgramName);

}  // namespace
