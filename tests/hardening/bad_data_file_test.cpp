// SPDX-License-Identifier: MIT
// Data files that are not files: every program that loads a font and a
// palette, with one of them a FIFO, a device, a socket, a folder or a link to
// one. The open refuses at once with the run-time error 005 (a FIFO never
// holds a program up), and the node and the folder stay as they were.
#include <gtest/gtest.h>

#include <functional>

#include "tests/hardening/fixture.h"
#include "tests/support/bad_files.h"
#include "tests/support/run.h"
#include "vpc/base/exit_status.h"

namespace {

using hardening::Program;
namespace fs = sktest::fs;

struct Node {
  std::string name;
  std::function<void(const fs::path&)> make;
};

const std::vector<Node>& Nodes() {
  static const std::vector<Node> nodes = {
      {"fifo", [](const fs::path& p) { sktest::MakeFifo(p); }},
      {"device", [](const fs::path& p) { sktest::MakeDevice(p); }},
      {"socket", [](const fs::path& p) { sktest::MakeSocket(p); }},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"link_to_fifo",
       [](const fs::path& p) {
         sktest::MakeFifo(p.parent_path() / "node");
         fs::create_symlink("node", p);
       }},
      {"link_to_device",
       [](const fs::path& p) {
         sktest::MakeDevice(p.parent_path() / "node");
         fs::create_symlink("node", p);
       }},
  };
  return nodes;
}

struct Case {
  Program program;
  std::string ending;  // ".GLY" or ".PAL"
  Node node;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const Program& program : hardening::FilePrograms()) {
    for (const std::string ending : {".PAL", ".GLY"}) {
      for (const Node& node : Nodes()) cases.push_back({program, ending, node});
    }
  }
  return cases;
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.program.name << " with " << c.program.font << c.ending << " a " << c.node.name;
}

class BadDataFile : public testing::TestWithParam<Case> {};

TEST_P(BadDataFile, OpenStopsWithErrorFiveAtOnceAndChangesNothing) {
  const Case& c = GetParam();
  if (!hardening::ProgramBuilt(c.program.name)) GTEST_SKIP() << c.program.name << " is not built";
  sktest::TempDir folder;
  sktest::WriteBytes(folder / (c.program.font + ".PAL"), hardening::FixturePalette());
  sktest::WriteBytes(folder / (c.program.font + ".GLY"), hardening::FixtureFont());
  fs::remove(folder / (c.program.font + c.ending));
  c.node.make(folder / (c.program.font + c.ending));
  const sktest::TreeRecord before = sktest::RecordTree(folder.path());

  std::vector<std::string> args{"run", "--headless"};
  args.insert(args.end(), c.program.run.begin(), c.program.run.end());
  args.push_back(c.program.name);
  args.insert(args.end(), c.program.args.begin(), c.program.args.end());
  const sktest::RunResult r = sktest::RunScrollkit(args, folder.path());

  EXPECT_EQ(r.exit_code, vpc::exit_status::kAccessDenied) << r.out << r.err;
  EXPECT_NE(r.out.find("Runtime error 005 at "), std::string::npos) << r.out;
  EXPECT_EQ(sktest::TreeDifference(before, sktest::RecordTree(folder.path())), "");
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, BadDataFile, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& param) {
                           const Case& c = param.param;
                           return c.program.name + "_" + c.ending.substr(1) + "_" + c.node.name;
                         });

// The editor's save on a full disk: the program's own error 101, a line on
// standard error with the file and the reason, the old font as it was and
// no temporary file left.
TEST(FullDiskSave, EditorKeepsTheOldFontAndSaysWhy) {
  if (!hardening::ProgramBuilt("glyedit")) GTEST_SKIP() << "glyedit is not built";
  sktest::TempDir folder;
  sktest::FullDisk disk(folder / "disk");
  if (!disk.error().empty()) GTEST_SKIP() << disk.error();
  const fs::path work = folder / "disk";
  sktest::WriteBytes(work / "MYFONT.PAL", hardening::FixturePalette());
  sktest::WriteBytes(work / "MYFONT.GLY", hardening::FixtureFont());
  disk.Fill();
  const sktest::TreeRecord before = sktest::RecordTree(folder.path());

  const sktest::RunResult r = sktest::RunScrollkit(
      {"run", "--headless", "--keys", "x Ins Alt+S Esc", "glyedit", "MYFONT"}, work);

  EXPECT_EQ(r.exit_code, vpc::exit_status::kDiskWriteError) << r.out << r.err;
  EXPECT_NE(r.out.find("Runtime error 101 at "), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("glyedit: cannot save MYFONT.GLY in " + work.string() +
                       ": No space left on device; the old file is kept"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(sktest::TreeDifference(before, sktest::RecordTree(folder.path())), "");
}

}  // namespace
