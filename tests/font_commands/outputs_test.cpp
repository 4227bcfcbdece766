// SPDX-License-Identifier: MIT
// Where `scrollkit font` writes: a full disk fails with the system's reason
// and leaves the old file as it was (no cut file, no 0-byte file, no
// temporary file); a folder, FIFO, device or missing folder as the target is
// refused without opening it; a full standard output is a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/font_commands/case_name.h"
#include "tests/font_commands/fixtures.h"
#include "tests/font_commands/tool_run.h"
#include "vpc/base/exit_status.h"

namespace {

using fonttest::RunTool;
using fonttest::ToolRun;

// "@D/" stands for the full disk's folder, "@/" for the test's own.
std::vector<std::string> Expand(std::vector<std::string> args, const std::filesystem::path& dir,
                                const std::filesystem::path& disk) {
  // `args` is a copy, so the shared table rows keep their placeholders for later use.
  for (std::string& arg : args) {
    // The slash is cut off with the prefix, because joining a path that begins with one would
    // replace the folder instead of extending it. "@D/OLD.GLY" becomes OLD.GLY inside `disk`.
    if (arg.starts_with("@D/")) arg = (disk / arg.substr(3)).string();
    if (arg.starts_with("@/")) arg = (dir / arg.substr(2)).string();
  }
  return args;
}

// `target` is the file the error must name, which is not always among the arguments.
struct FullDiskCase {
  const char* name;
  std::vector<std::string> args;
  const char* target;  // on the full disk
};

// The OLD files are on the disk before the run and must survive it; the NEW ones must not appear
// at all. CompileBesideTheSource gives no -o: its source is on the full disk, so the derived
// SRC.GLY has to land there too.
const FullDiskCase kFullDiskCases[] = {
    {"CompileOverAnExistingFont",
     {"font", "compile", "@/SRC.gly.txt", "-o", "@D/OLD.GLY"},
     "OLD.GLY"},
    {"CompileASmallNewFont", {"font", "compile", "@/SRC.gly.txt", "-o", "@D/NEW.GLY"}, "NEW.GLY"},
    {"CompileAPalette", {"font", "compile", "@/PAL.pal.txt", "-o", "@D/NEW.PAL"}, "NEW.PAL"},
    {"CompileBesideTheSource", {"font", "compile", "@D/SRC.gly.txt"}, "SRC.GLY"},
    {"DecompileOverAnExistingSource",
     {"font", "decompile", "@/GOOD.GLY", "-o", "@D/OLD.txt"},
     "OLD.txt"},
    {"DecompileThePalette",
     {"font", "decompile", "@/GOOD.GLY", "@/GOOD.PAL", "--palette-out", "@D/NEW.pal.txt"},
     "NEW.pal.txt"},
    {"DrawASheet", {"font", "sheet", "@/GOOD.GLY", "@/GOOD.PAL", "-o", "@D/NEW.png"}, "NEW.png"},
};

class FullDiskTest : public testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDiskTest, FailsWithTheReasonAndLeavesTheDiskAsItWas) {
  const sktest::TempDir dir;
  fonttest::MakeGoodFiles(dir.path());
  // Declared after `dir`, so it is destroyed first: the disk is unmounted before the temporary
  // folder that holds it goes away.
  fonttest::FullDisk disk(dir / "disk");
  // Mounting needs privileges. Without them the row is skipped, and it must stop here, since Fill
  // would otherwise write to the real file system.
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
  const std::filesystem::path disk_path = dir / "disk";
  // These copies belong between the mount and Fill: made earlier they would be hidden under the
  // mount, made later they would find no room.
  std::filesystem::copy_file(dir / "GOOD.GLY", disk_path / "OLD.GLY");
  std::filesystem::copy_file(dir / "SRC.gly.txt", disk_path / "OLD.txt");
  std::filesystem::copy_file(dir / "SRC.gly.txt", disk_path / "SRC.gly.txt");
  disk.Fill();

  // Taken after Fill, so the filler is part of it. The listing goes into the mounted disk and
  // holds file contents, so a truncated OLD.GLY, an empty new file or a leftover temporary file
  // each makes a difference.
  const auto before = fonttest::Listing(dir.path());
  const ToolRun run = RunTool(Expand(GetParam().args, dir.path(), disk_path), dir.path());
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, vpc::exit_status::kFileFailed) << run.err;
  const std::string said =
      "cannot write " + (disk_path / GetParam().target).string() + ": No space left on device";
  EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
  EXPECT_EQ(fonttest::Listing(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, FullDiskTest, testing::ValuesIn(kFullDiskCases),
                         fonttest::RowName());

enum class Target { kFolder, kFifo, kDevice, kMissingFolder };

struct TargetCase {
  Target kind;
  const char* name;
  const char* path;    // in the test's folder
  const char* reason;  // in the message
};

// A reason may be just the start of the message, because the test searches for it as a substring.
// The folder "none" is never made, which is what the last row is about.
const TargetCase kTargets[] = {
    {Target::kFolder, "Folder", "folder", "it is a folder, not a regular file"},
    {Target::kFifo, "Fifo", "fifo", "it is a FIFO, not a regular file"},
    {Target::kDevice, "DeviceNode", "null", "it is a device, not a regular file"},
    {Target::kMissingFolder, "MissingFolder", "none/OUT", "the folder "},
};

// A way of writing a file. Here "@" must be a whole argument, unlike the prefixes that Expand
// replaces.
struct Writer {
  const char* name;
  std::vector<std::string> args;  // "@" is the target
};

const Writer kWriters[] = {
    {"Compile", {"font", "compile", "SRC.gly.txt", "-o", "@"}},
    {"Decompile", {"font", "decompile", "GOOD.GLY", "-o", "@"}},
    {"DecompilePalette", {"font", "decompile", "GOOD.GLY", "GOOD.PAL", "--palette-out", "@"}},
    {"Sheet", {"font", "sheet", "GOOD.GLY", "-o", "@"}},
};

// Combine pairs each of the 4 writers with each of the 4 targets, giving 16 tests.
class TargetTest : public testing::TestWithParam<std::tuple<Writer, TargetCase>> {};

TEST_P(TargetTest, IsRefusedWithoutBeingOpened) {
  const auto& [writer, target] = GetParam();
  const sktest::TempDir dir;
  fonttest::MakeGoodFiles(dir.path());
  const std::filesystem::path path = dir / target.path;
  switch (target.kind) {
    case Target::kFolder:
      std::filesystem::create_directory(path);
      break;
    case Target::kFifo:
      // Nothing reads this FIFO, so a tool that opened it for writing in the usual blocking way
      // would hang until RunTool's deadline, and `finished` would stay unset.
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      break;
    case Target::kDevice:
      // Device 1, 3 is the null device on Linux. It accepts whatever is written, so a tool that
      // opened it would report success instead of the refusal.
      if (!fonttest::MakeCharacterDevice(path, 1, 3)) GTEST_SKIP() << "no mknod here";
      break;
    case Target::kMissingFolder:
      break;
  }
  std::vector<std::string> args = writer.args;
  for (std::string& arg : args) {
    if (arg == "@") arg = path.string();
  }
  // Taken once the target exists, so replacing the FIFO or device by a regular file would show up
  // as a changed entry type.
  const auto before = fonttest::Listing(dir.path());
  const ToolRun run = RunTool(args, dir.path());
  ASSERT_TRUE(run.finished) << "still running at the deadline";
  EXPECT_EQ(run.exit_code, vpc::exit_status::kFileFailed) << run.err;
  EXPECT_NE(run.err.find("cannot write " + path.string() + ": " + target.reason), std::string::npos)
      << run.err;
  EXPECT_EQ(fonttest::Listing(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, TargetTest,
                         testing::Combine(testing::ValuesIn(kWriters), testing::ValuesIn(kTargets)),
                         fonttest::RowName());

// A symbolic link to a font: the font it names is replaced, the link stays.
TEST(OutputTarget, ALinkToAFileReplacesTheFileItNames) {
  const sktest::TempDir dir;
  fonttest::MakeGoodFiles(dir.path());
  // Three bytes, so the size checked below can only come from the newly compiled font.
  sktest::WriteBytes(dir / "REAL.GLY", {1, 2, 3});
  // The link's text is relative and is resolved from the folder the link is in.
  std::filesystem::create_symlink("REAL.GLY", dir / "LINK.GLY");
  const ToolRun run = RunTool({"font", "compile", "SRC.gly.txt", "-o", "LINK.GLY"}, dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Renaming a finished file onto the link's own name would have turned the link into a regular
  // file.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "LINK.GLY"));
  EXPECT_EQ(sktest::ReadBytes(dir / "REAL.GLY").size(), 20u + 3 + 2);
  EXPECT_EQ(fonttest::Listing(dir.path()).size(), 6u);  // the four good files, the link, REAL
}

struct StdoutCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* said;
};

// The four font commands that print report through "scrollkit font:" as a file failure. Help
// differs in both: its message starts with "scrollkit:" and its status is kSoftware.
const StdoutCase kStdoutCases[] = {
    {"InfoOfAFont",
     {"font", "info", "GOOD.GLY"},
     vpc::exit_status::kFileFailed,
     "scrollkit font: cannot write standard output: No space left on device"},
    {"InfoOfAPalette",
     {"font", "info", "GOOD.PAL"},
     vpc::exit_status::kFileFailed,
     "scrollkit font: cannot write standard output: No space left on device"},
    {"Decompile",
     {"font", "decompile", "GOOD.GLY"},
     vpc::exit_status::kFileFailed,
     "scrollkit font: cannot write standard output: No space left on device"},
    {"DecompileToDash",
     {"font", "decompile", "GOOD.GLY", "GOOD.PAL", "-o", "-"},
     vpc::exit_status::kFileFailed,
     "scrollkit font: cannot write standard output: No space left on device"},
    {"Help",
     {"font", "sheet", "--help"},
     vpc::exit_status::kSoftware,
     "scrollkit: cannot write standard output: No space left on device"},
};

class FullStandardOutputTest : public testing::TestWithParam<StdoutCase> {};

// The full device opens normally and fails on writing, so the tool meets the error only when its
// output is really flushed. An unchecked flush at exit would end with status 0.
TEST_P(FullStandardOutputTest, IsAFailureWithTheReason) {
  const sktest::TempDir dir;
  fonttest::MakeGoodFiles(dir.path());
  // The system's "full" device (1, 7), made in the test's own folder.
  if (!fonttest::MakeCharacterDevice(dir / "full", 1, 7)) GTEST_SKIP() << "no mknod here";
  const auto before = fonttest::Listing(dir.path());
  // With its own standard output given, RunTool leaves `run.out` empty, so the checks below use
  // the status and standard error.
  const ToolRun run = RunTool(GetParam().args, dir.path(), {.standard_output = dir / "full"});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, GetParam().status) << run.err;
  EXPECT_NE(run.err.find(GetParam().said), std::string::npos) << run.err;
  EXPECT_EQ(fonttest::Listing(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(EveryPrinter, FullStandardOutputTest, testing::ValuesIn(kStdoutCases),
                         fonttest::RowName());

}  // namespace
