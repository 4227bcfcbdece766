// SPDX-License-Identifier: MIT
// Recorders that cannot write: --png, --gif and --dump pointed at folders,
// missing folders, FIFOs, devices, sockets, links to them and a full disk.
// Each run ends with exit 70 and a message naming the path and the reason,
// the node it was pointed at is still what it was, an old file of the same
// name is untouched, and nothing else in the folder changed: no cut file and
// no temporary file.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/bad_files.h"
#include "tests/support/run.h"
#include "vpc/base/exit_status.h"

namespace sktest {
namespace {

struct BadTarget {
  std::string name;                                  // of the test case
  std::string option;                                // --png, --gif or --dump
  std::string target;                                // relative to the test folder
  std::function<void(const fs::path& folder)> make;  // puts the bad node there
  std::string reason;                                // part of the message
  bool full_disk = false;
};

const fs::path kDisk = "disk";

std::vector<BadTarget> Targets() {
  std::vector<BadTarget> targets;
  for (const std::string option : {"--png", "--gif"}) {
    const std::string kind = option.substr(2);
    const std::string file = "shot." + kind;
    targets.push_back({kind + "_folder", option, file,
                       [file](const fs::path& d) { fs::create_directory(d / file); },
                       "it is a folder, not a regular file"});
    targets.push_back({kind + "_missing_folder", option, "nowhere/" + file, [](const fs::path&) {},
                       "does not exist"});
    targets.push_back({kind + "_fifo", option, file,
                       [file](const fs::path& d) { MakeFifo(d / file); },
                       "it is a FIFO, not a regular file"});
    targets.push_back({kind + "_device", option, file,
                       [file](const fs::path& d) { MakeDevice(d / file); },
                       "it is a device, not a regular file"});
    targets.push_back({kind + "_socket", option, file,
                       [file](const fs::path& d) { MakeSocket(d / file); },
                       "it is a socket, not a regular file"});
    targets.push_back({kind + "_link_to_device", option, file,
                       [file](const fs::path& d) {
                         MakeDevice(d / "node");
                         fs::create_symlink("node", d / file);
                       },
                       "it is a device, not a regular file"});
    targets.push_back({kind + "_full_disk_keeps_old_file", option, (kDisk / file).string(),
                       [file](const fs::path& d) {
                         WriteBytes(d / kDisk / file, {'O', 'L', 'D'});
                       },
                       "No space left on device", true});
  }
  targets.push_back({"dump_into_a_file", "--dump", "dump",
                     [](const fs::path& d) {
                       WriteBytes(d / "dump", {'O', 'L', 'D'});
                     },
                     "cannot create"});
  targets.push_back({"dump_into_a_fifo", "--dump", "dump",
                     [](const fs::path& d) { MakeFifo(d / "dump"); }, "cannot create"});
  targets.push_back({"dump_on_a_full_disk", "--dump", (kDisk / "dump").string(),
                     [](const fs::path& d) { fs::create_directory(d / kDisk / "dump"); },
                     "No space left on device", true});
  return targets;
}

void PrintTo(const BadTarget& target, std::ostream* os) {
  *os << target.option << " " << target.target;
}

class RecorderFailure : public testing::TestWithParam<BadTarget> {};

TEST_P(RecorderFailure, ExitsSeventyNamesPathAndReasonAndChangesNothing) {
  const BadTarget& c = GetParam();
  TempDir dir;
  CopyDataFile("FONT000.GLY", dir.path());
  CopyDataFile("FONT000.PAL", dir.path());
  std::unique_ptr<FullDisk> disk;
  if (c.full_disk) {
    disk = std::make_unique<FullDisk>(dir / kDisk.string());
    if (!disk->error().empty()) GTEST_SKIP() << disk->error();
  }
  c.make(dir.path());
  if (disk) disk->Fill();
  const TreeRecord before = RecordTree(dir.path());

  const RunResult result = RunScrollkit(
      {"run", "--headless", "--frames", "5", c.option, c.target, "simple"}, dir.path());

  EXPECT_EQ(result.exit_code, vpc::exit_status::kSoftware) << result.err;
  EXPECT_NE(result.err.find(c.target), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
  EXPECT_EQ(TreeDifference(before, RecordTree(dir.path())), "");
}

INSTANTIATE_TEST_SUITE_P(BadTargets, RecorderFailure, testing::ValuesIn(Targets()),
                         [](const testing::TestParamInfo<BadTarget>& param) {
                           return param.param.name;
                         });

// A dump that runs out of disk in the middle keeps the snapshots it wrote
// whole and leaves no cut one, no events.log and no temporary file.
TEST(RecorderFailure, DumpThatFillsTheDiskKeepsOnlyWholeSnapshots) {
  TempDir dir;
  CopyDataFile("FONT000.GLY", dir.path());
  CopyDataFile("FONT000.PAL", dir.path());
  FullDisk disk(dir / kDisk.string());
  if (!disk.error().empty()) GTEST_SKIP() << disk.error();

  const RunResult result = RunScrollkit(
      {"run", "--headless", "--frames", "50", "--dump", "disk/dump", "simple"}, dir.path());

  EXPECT_EQ(result.exit_code, vpc::exit_status::kSoftware) << result.err;
  EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << result.err;
  int snapshots = 0;
  for (const auto& entry : fs::directory_iterator(dir / "disk/dump")) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.starts_with("frame-") || name.starts_with("read-")) << name;
    EXPECT_EQ(fs::file_size(entry.path()), 70305u) << name;
    ++snapshots;
  }
  EXPECT_GT(snapshots, 0);
  EXPECT_LT(snapshots, 50);
}

// The gallery on a full disk: every picture it cannot write is named, an
// older picture of the same name stays, no empty or cut file is left.
TEST(RecorderFailure, GalleryOnAFullDiskLeavesNoEmptyPicture) {
  TempDir dir;
  FullDisk disk(dir / kDisk.string());
  if (!disk.error().empty()) GTEST_SKIP() << disk.error();
  fs::create_directory(dir / "disk/gallery");
  WriteBytes(dir / "disk/gallery/simple.gif", {'O', 'L', 'D'});
  disk.Fill();
  const TreeRecord before = RecordTree(dir.path());

  const RunResult result = RunScrollkit({"gallery", "disk/gallery"}, dir.path());

  EXPECT_EQ(result.exit_code, vpc::exit_status::kSoftware) << result.err;
  EXPECT_NE(result.err.find("disk/gallery/simple.gif: No space left on device"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("disk/gallery/showtext.png: No space left on device"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(TreeDifference(before, RecordTree(dir.path())), "");
}

// A folder used for an earlier dump holds only this run's snapshots after
// the next one; other files in it stay.
TEST(DumpFolder, ReusedFolderLosesTheEarlierRunsSnapshotsOnly) {
  TempDir dir;
  CopyDataFile("FONT000.GLY", dir.path());
  CopyDataFile("FONT000.PAL", dir.path());
  ASSERT_EQ(
      RunScrollkit({"run", "--headless", "--frames", "9", "--dump", "d", "simple"}, dir.path())
          .exit_code,
      0);
  WriteBytes(dir / "d" / "notes.txt", {'k', 'e', 'e', 'p'});
  ASSERT_TRUE(fs::exists(FrameFile(dir / "d", 9)));

  ASSERT_EQ(
      RunScrollkit({"run", "--headless", "--frames", "4", "--dump", "d", "simple"}, dir.path())
          .exit_code,
      0);

  EXPECT_TRUE(fs::exists(FrameFile(dir / "d", 4)));
  EXPECT_FALSE(fs::exists(FrameFile(dir / "d", 5)));
  EXPECT_FALSE(fs::exists(FrameFile(dir / "d", 9)));
  EXPECT_EQ(ReadBytes(dir / "d" / "notes.txt"), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(ReadEvents(dir / "d").back(), "exit 0");
}

}  // namespace
}  // namespace sktest
