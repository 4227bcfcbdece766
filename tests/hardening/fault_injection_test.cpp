// SPDX-License-Identifier: MIT
// Failing disks: every program that touches files runs with each of its file
// operations failing in turn (`scrollkit run --inject-fault OP:N:CODE`). Each
// must stop through the run-time error stop with exactly that error number as
// exit code and report line, and leave its folder byte for byte as it was:
// no font damaged, no half-written file, no temporary file left behind.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "tests/hardening/fixture.h"
#include "tests/support/run.h"

namespace {

using hardening::Program;

struct Fault {
  std::string op;
  int nth;
  int code;
  bool in_save;  // an operation of the editor's save
};

// The fixture font takes: open 1 and read 1 and close 1 for the palette; open
// 2, seek 1, end-of-file tests 1..3, reads 2..9 and close 2 for the font.
// The editor's save of it: create 1, writes 1..9 (the signature, then code,
// width, height and pixels of each record), close 3, which puts it in place.
const std::vector<Fault> kFaults = {
    {"open", 1, 2, false},   {"open", 2, 3, false},   {"open", 2, 4, false},
    {"open", 1, 5, false},   {"read", 1, 100, false}, {"close", 1, 6, false},
    {"seek", 1, 100, false}, {"eof", 1, 100, false},  {"read", 2, 100, false},
    {"read", 9, 100, false}, {"eof", 3, 100, false},  {"close", 2, 6, false},
    {"create", 1, 5, true},  {"write", 1, 101, true}, {"write", 5, 101, true},
    {"write", 9, 101, true}, {"close", 3, 101, true}, {"create", 1, 3, true},
};

struct Case {
  Program program;
  Fault fault;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const Program& program : hardening::FilePrograms()) {
    for (const Fault& fault : kFaults) {
      if (!fault.in_save || program.saves) cases.push_back({program, fault});
    }
  }
  return cases;
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.program.name << " with " << c.fault.op << ":" << c.fault.nth << ":" << c.fault.code;
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return info.param.program.name + "_" + info.param.fault.op + "_" +
         std::to_string(info.param.fault.nth) + "_" + std::to_string(info.param.fault.code);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void WriteFixture(const Program& program, const sktest::fs::path& folder) {
  sktest::WriteBytes(folder / (program.font + ".PAL"), hardening::FixturePalette());
  sktest::WriteBytes(folder / (program.font + ".GLY"), hardening::FixtureFont());
}

sktest::RunResult RunWithFault(const Program& program, const std::string& fault,
                               const sktest::fs::path& folder) {
  std::vector<std::string> args{"run", "--headless", "--inject-fault", fault};
  args.insert(args.end(), program.run.begin(), program.run.end());
  args.push_back(program.name);
  args.insert(args.end(), program.args.begin(), program.args.end());
  return sktest::RunScrollkit(args, folder);
}

const std::regex kReportLine(R"(Runtime error (\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\.)");

class FaultInjection : public testing::TestWithParam<Case> {};

TEST_P(FaultInjection, StopsWithTheErrorAndLeavesTheFilesAlone) {
  const Case& c = GetParam();
  if (!hardening::ProgramBuilt(c.program.name))
    GTEST_SKIP() << c.program.name << " is not built yet";
  sktest::TempDir folder;
  WriteFixture(c.program, folder.path());
  const auto before = hardening::FolderContents(folder.path());

  const std::string fault =
      c.fault.op + ":" + std::to_string(c.fault.nth) + ":" + std::to_string(c.fault.code);
  const sktest::RunResult r = RunWithFault(c.program, fault, folder.path());

  EXPECT_EQ(r.exit_code, c.fault.code) << r.out << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_FALSE(lines.empty()) << "no report line";
  std::smatch match;
  ASSERT_TRUE(std::regex_match(lines.back(), match, kReportLine)) << "last line: " << lines.back();
  EXPECT_EQ(std::stoi(match[1].str()), c.fault.code);
  EXPECT_EQ(hardening::FolderContents(folder.path()), before)
      << "the folder changed: a file was damaged or left behind";
}

INSTANTIATE_TEST_SUITE_P(EveryFileOperation, FaultInjection, testing::ValuesIn(Cases()), CaseName);

// Without a fault the same runs end normally: the table's faults, not the
// fixture, are what stops them.
TEST(FaultInjectionControl, EveryProgramEndsNormallyWithoutAFault) {
  for (const Program& program : hardening::FilePrograms()) {
    if (!hardening::ProgramBuilt(program.name)) continue;
    sktest::TempDir folder;
    WriteFixture(program, folder.path());
    const auto before = hardening::FolderContents(folder.path());
    // A fault past the last call of every operation never fires.
    const sktest::RunResult r = RunWithFault(program, "open:99:2", folder.path());
    EXPECT_EQ(r.exit_code, 0) << program.name << ": " << r.out << r.err;
    EXPECT_EQ(r.out.find("Runtime error"), std::string::npos) << program.name;
    const auto after = hardening::FolderContents(folder.path());
    if (program.saves) {
      // The saved font differs from the fixture in the one painted pixel.
      ASSERT_EQ(after.size(), before.size()) << program.name << " left a file behind";
      EXPECT_NE(after.at(program.font + ".GLY"), before.at(program.font + ".GLY"));
      EXPECT_EQ(after.at(program.font + ".GLY").size(), before.at(program.font + ".GLY").size());
    } else {
      EXPECT_EQ(after, before) << program.name;
    }
  }
}

// The report's address names the failing call: the palette's open and the
// font's open differ, and one fault gives the same line in every run.
TEST(FaultInjectionReport, TheAddressNamesTheFailingCall) {
  const Program& simple = hardening::FilePrograms().front();
  if (!hardening::ProgramBuilt(simple.name)) GTEST_SKIP() << "simple is not built yet";
  sktest::TempDir folder;
  WriteFixture(simple, folder.path());
  const std::string palette_open = RunWithFault(simple, "open:1:2", folder.path()).out;
  const std::string font_open = RunWithFault(simple, "open:2:2", folder.path()).out;
  EXPECT_NE(palette_open, font_open);
  EXPECT_EQ(RunWithFault(simple, "open:1:2", folder.path()).out, palette_open);
}

// A failure in a later save leaves the font of the save before it.
TEST(FaultInjectionSave, AFailedSecondSaveKeepsTheFirst) {
  if (!hardening::ProgramBuilt("glyedit")) GTEST_SKIP() << "glyedit is not built yet";
  sktest::TempDir folder;
  const Program editor{
      "glyedit", "MYFONT", {"--keys", "x Ins Alt+S Right Ins Alt+S Esc"}, {"MYFONT"}, true};
  WriteFixture(editor, folder.path());
  Program first_save_only = editor;
  first_save_only.run = {"--keys", "x Ins Alt+S Esc"};
  ASSERT_EQ(RunWithFault(first_save_only, "open:99:2", folder.path()).exit_code, 0);
  const auto after_first = hardening::FolderContents(folder.path());

  // The second save: create 2, writes 10..18, close 4.
  for (const auto& [fault, code] : std::vector<std::pair<std::string, int>>{
           {"create:2:5", 5}, {"write:10:101", 101}, {"write:14:101", 101}, {"close:4:101", 101}}) {
    WriteFixture(editor, folder.path());
    const sktest::RunResult failed = RunWithFault(editor, fault, folder.path());
    EXPECT_EQ(failed.exit_code, code) << fault;
    EXPECT_EQ(hardening::FolderContents(folder.path()), after_first) << fault;
  }
}

}  // namespace
