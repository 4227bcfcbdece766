// SPDX-License-Identifier: MIT
// The atomic writer that every picture, recording, dump and font-tool output
// goes through: the target appears whole or not at all, a non-regular target
// is never opened, a failure leaves the old file and no temporary file.
#include "vpc/base/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>

#include "tests/support/bad_files.h"
#include "tests/support/run.h"

namespace sktest {
namespace {

const std::vector<std::uint8_t> kNew = {'N', 'E', 'W'};
const std::vector<std::uint8_t> kOld = {'O', 'L', 'D'};

struct WriteCase {
  std::string name;
  std::string target;
  std::function<void(const fs::path&)> make;
  std::string reason;  // empty: the write succeeds
  bool full_disk = false;
};

std::vector<WriteCase> Cases() {
  return {
      {"new_file", "out.bin", [](const fs::path&) {}, ""},
      {"replaces_regular_file", "out.bin",
       [](const fs::path& d) { WriteBytes(d / "out.bin", kOld); }, ""},
      {"through_link_to_regular_file", "link.bin",
       [](const fs::path& d) {
         WriteBytes(d / "out.bin", kOld);
         fs::create_symlink("out.bin", d / "link.bin");
       },
       ""},
      {"folder", "out.bin", [](const fs::path& d) { fs::create_directory(d / "out.bin"); },
       "cannot write DIR/out.bin: it is a folder, not a regular file"},
      {"fifo", "out.bin", [](const fs::path& d) { MakeFifo(d / "out.bin"); },
       "cannot write DIR/out.bin: it is a FIFO, not a regular file"},
      {"device", "out.bin", [](const fs::path& d) { MakeDevice(d / "out.bin"); },
       "cannot write DIR/out.bin: it is a device, not a regular file"},
      {"socket", "out.bin", [](const fs::path& d) { MakeSocket(d / "out.bin"); },
       "cannot write DIR/out.bin: it is a socket, not a regular file"},
      {"link_to_device", "out.bin",
       [](const fs::path& d) {
         MakeDevice(d / "node");
         fs::create_symlink("node", d / "out.bin");
       },
       "cannot write DIR/out.bin: it is a device, not a regular file"},
      {"read_only_file_is_kept", "out.bin",
       [](const fs::path& d) {
         WriteBytes(d / "out.bin", kOld);
         fs::permissions(d / "out.bin", fs::perms::owner_read | fs::perms::group_read);
       },
       "cannot write DIR/out.bin: it is read-only"},
      {"link_to_read_only_file_is_kept", "link.bin",
       [](const fs::path& d) {
         WriteBytes(d / "out.bin", kOld);
         fs::permissions(d / "out.bin", fs::perms::owner_read);
         fs::create_symlink("out.bin", d / "link.bin");
       },
       "cannot write DIR/link.bin: it is read-only"},
      {"missing_folder", "gone/out.bin", [](const fs::path&) {},
       "cannot write DIR/gone/out.bin: the folder DIR/gone does not exist"},
      {"full_disk_keeps_old_file", "disk/out.bin",
       [](const fs::path& d) { WriteBytes(d / "disk/out.bin", kOld); },
       "cannot write DIR/disk/out.bin: No space left on device", true},
  };
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class AtomicWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(AtomicWrite, WritesWholeOrLeavesEverythingAsItWas) {
  const WriteCase& c = GetParam();
  TempDir dir;
  std::unique_ptr<FullDisk> disk;
  if (c.full_disk) {
    disk = std::make_unique<FullDisk>(dir / "disk");
    if (!disk->error().empty()) GTEST_SKIP() << disk->error();
  }
  c.make(dir.path());
  if (disk) disk->Fill();
  TreeRecord expected = RecordTree(dir.path());

  // 100 KiB: more than the writer's buffer, so the streaming path is taken.
  std::vector<std::uint8_t> bytes(100 * 1024, 'n');

  std::string error;
  const bool ok = vpc::WriteFileAtomically(dir / c.target, bytes, error);

  if (c.reason.empty()) {
    EXPECT_TRUE(ok) << error;
    const fs::path written = fs::canonical(dir / c.target);
    EXPECT_EQ(ReadBytes(written), bytes);
    expected[written.lexically_relative(dir.path()).string()] =
        "file:" + std::string(bytes.begin(), bytes.end());
  } else {
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, Replace(c.reason, "DIR", dir.path().string()));
  }
  EXPECT_EQ(TreeDifference(expected, RecordTree(dir.path())), "");
}

INSTANTIATE_TEST_SUITE_P(Targets, AtomicWrite, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<WriteCase>& param) {
                           return param.param.name;
                         });

// A temporary file that a killed writer left is removed by the next write of
// the same target; one that a live writer holds locked stays.
TEST(AtomicWrite, NextWriteRemovesStaleTemporaryFilesOfItsTargetOnly) {
  TempDir dir;
  const std::string target = (dir / "FONT000.GLY").string();
  const auto temporary = [&](const std::string& of, const std::string& tail) {
    std::string name = vpc::TemporaryPattern(of);
    return name.replace(name.size() - 6, 6, tail);
  };
  const std::string stale = temporary(target, "stale1");
  const std::string live = temporary(target, "live01");
  const std::string other = temporary((dir / "FONT003.GLY").string(), "stale2");
  for (const std::string& name : {stale, live, other}) WriteBytes(name, kOld);
  const int held = open(live.c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  std::string error;
  ASSERT_TRUE(vpc::WriteFileAtomically(target, kNew, error)) << error;
  close(held);

  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(ReadBytes(target), kNew);
}

// A writer's temporary stays locked until it is renamed into place: another
// writer's sweep of the same target leaves it, and both writes succeed.
TEST(AtomicWrite, AnotherWritersSweepLeavesAnOpenTemporary) {
  TempDir dir;
  const std::string target = (dir / "out.bin").string();
  vpc::AtomicFile first;
  std::string error;
  ASSERT_TRUE(first.Open(target, error)) << error;
  ASSERT_TRUE(first.Write(kOld));
  ASSERT_TRUE(vpc::WriteFileAtomically(target, kNew, error)) << error;
  ASSERT_TRUE(first.Commit(error)) << error;
  EXPECT_EQ(ReadBytes(target), kOld);
}

// A set lands together: both files in place, no temporary left.
TEST(AtomicWrite, CommitTogetherPutsEveryFileInPlace) {
  TempDir dir;
  vpc::AtomicFile font;
  vpc::AtomicFile palette;
  std::string error;
  ASSERT_TRUE(font.Open(dir / "X.GLY", error)) << error;
  ASSERT_TRUE(palette.Open(dir / "X.PAL", error)) << error;
  font.Write(kNew);
  palette.Write(kOld);
  vpc::AtomicFile* files[] = {&font, &palette};
  ASSERT_TRUE(vpc::CommitTogether(files, error)) << error;
  EXPECT_EQ(ReadBytes(dir / "X.GLY"), kNew);
  EXPECT_EQ(ReadBytes(dir / "X.PAL"), kOld);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2u);
}

// Temporary names stay short: a target with the longest name a folder
// allows (255 bytes) can still be written.
TEST(AtomicWrite, TargetWithTheLongestNameCanBeWritten) {
  TempDir dir;
  const fs::path target = dir / (std::string(251, 'F') + ".GLY");
  std::string error;
  EXPECT_TRUE(vpc::WriteFileAtomically(target, kNew, error)) << error;
  EXPECT_EQ(ReadBytes(target), kNew);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace sktest
