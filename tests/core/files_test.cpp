// SPDX-License-Identifier: MIT
// The DOS file layer on its own: only regular files are opened or replaced
// (error 5 otherwise, without blocking and without touching the node),
// saves of the longest names work, a killed save's temporary files go at the
// next save, and buffered reads return what unbuffered ones did, failing at
// the same call.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>
#include <numeric>

#include "tests/support/bad_files.h"
#include "tests/support/run.h"
#include "vpc/base/atomic_file.h"
#include "vpc/base/exit_status.h"
#include "vpc/pc.h"

namespace sktest {
namespace {

using vpc::exit_status::kAccessDenied;
using vpc::exit_status::kDiskReadError;

struct Node {
  std::string name;
  std::function<void(const fs::path&)> make;  // makes the node at the path
};

std::vector<Node> Nodes() {
  return {
      {"fifo", [](const fs::path& p) { MakeFifo(p); }},
      {"device", [](const fs::path& p) { MakeDevice(p); }},
      {"socket", [](const fs::path& p) { MakeSocket(p); }},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"link_to_fifo",
       [](const fs::path& p) {
         MakeFifo(p.parent_path() / "node");
         fs::create_symlink("node", p);
       }},
      {"link_to_device",
       [](const fs::path& p) {
         MakeDevice(p.parent_path() / "node");
         fs::create_symlink("node", p);
       }},
  };
}

std::string NodeName(const testing::TestParamInfo<Node>& param) {
  return param.param.name;
}

// The death tests fork without running the test again in the child (the
// "fast" style), so the child makes no folder of its own to leave behind.
class NonRegularFile : public testing::TestWithParam<Node> {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

TEST_P(NonRegularFile, OpenRefusesWithErrorFiveAtOnce) {
  TempDir dir;
  GetParam().make(dir / "FONT.GLY");
  const TreeRecord before = RecordTree(dir.path());
  const std::string path = (dir / "FONT.GLY").string();
  EXPECT_EXIT(
      {
        pc::File file;
        pc::OpenFile(file, path);
        std::exit(0);
      },
      testing::ExitedWithCode(kAccessDenied), "");
  EXPECT_EQ(TreeDifference(before, RecordTree(dir.path())), "");
}

TEST_P(NonRegularFile, CreateRefusesWithErrorFiveAndTouchesNothing) {
  TempDir dir;
  GetParam().make(dir / "FONT.GLY");
  const TreeRecord before = RecordTree(dir.path());
  const std::string path = (dir / "FONT.GLY").string();
  EXPECT_EXIT(
      {
        pc::File file;
        pc::CreateFile(file, path);
        std::exit(0);
      },
      testing::ExitedWithCode(kAccessDenied), "");
  EXPECT_EQ(TreeDifference(before, RecordTree(dir.path())), "");
}

INSTANTIATE_TEST_SUITE_P(Nodes, NonRegularFile, testing::ValuesIn(Nodes()), NodeName);

void Save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  pc::File file;
  pc::CreateFile(file, path);
  pc::WriteFile(file, bytes);
  pc::CloseFile(file);
}

// Every name that can be opened can be saved: the temporary name does not
// grow with the font's name.
TEST(Save, FontWithTheLongestNameIsSaved) {
  TempDir dir;
  for (const std::size_t length : {244u, 248u, 251u}) {
    const fs::path path = dir / (std::string(length, 'F') + ".GLY");
    WriteBytes(path, {1, 2, 3});
    Save(path.string(), {4, 5});
    EXPECT_EQ(ReadBytes(path), (std::vector<std::uint8_t>{4, 5})) << length;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

// A save killed in the middle left its temporary file; the next save of the
// same font removes it, and leaves those of other fonts and of a save that is
// still going on.
TEST(Save, NextSaveRemovesTheStaleTemporaryFilesOfItsFont) {
  TempDir dir;
  const auto temporary = [&](const std::string& font, const std::string& tail) {
    std::string name = vpc::TemporaryPattern((dir / font).string());
    return name.replace(name.size() - 6, 6, tail);
  };
  const std::string stale = temporary("FONT000.GLY", "killed");
  const std::string live = temporary("FONT000.GLY", "saving");
  const std::string other = temporary("FONT003.GLY", "killed");
  for (const std::string& name : {stale, live, other}) WriteBytes(name, {9});
  const int held = open(live.c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  Save((dir / "FONT000.GLY").string(), {1});
  close(held);

  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(ReadBytes(dir / "FONT000.GLY"), (std::vector<std::uint8_t>{1}));
}

// Reads in pieces of every size across the read-ahead buffer's edges return
// the file's bytes in order, and the end is seen exactly at the end.
TEST(BufferedRead, PiecesAcrossTheBufferReturnTheFileInOrder) {
  TempDir dir;
  std::vector<std::uint8_t> bytes(300 * 1024);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 31 + i / 251);
  WriteBytes(dir / "BIG.GLY", bytes);

  pc::File file;
  pc::OpenFile(file, (dir / "BIG.GLY").string());
  pc::SeekFile(file, 20);
  std::vector<std::uint8_t> read(20, 0);
  std::copy_n(bytes.begin(), 20, read.begin());
  const std::size_t sizes[] = {1, 1, 1, 255, 3, 65536, 7, 100000, 65535, 1, 4096};
  std::size_t turn = 0;
  while (!pc::AtEndOfFile(file)) {
    const std::size_t size = std::min(sizes[turn++ % std::size(sizes)], bytes.size() - read.size());
    std::vector<std::uint8_t> piece(size);
    pc::ReadFile(file, piece);
    read.insert(read.end(), piece.begin(), piece.end());
  }
  pc::CloseFile(file);
  EXPECT_EQ(read, bytes);
}

// A read past the end fails at that read, with error 100, as without the
// buffer: the bytes before it were all read.
TEST(BufferedRead, ShortReadFailsAtTheReadThatPassesTheEnd) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TempDir dir;
  WriteBytes(dir / "CUT.GLY", std::vector<std::uint8_t>(1000, 7));
  const std::string path = (dir / "CUT.GLY").string();
  EXPECT_EXIT(
      {
        pc::File file;
        pc::OpenFile(file, path);
        std::uint8_t piece[300];
        for (int i = 0; i < 3; ++i) pc::ReadFile(file, piece);
        if (pc::AtEndOfFile(file)) std::exit(1);
        std::fprintf(stderr, "three reads done\n");
        pc::ReadFile(file, piece);
        std::exit(0);
      },
      testing::ExitedWithCode(kDiskReadError), "three reads done");
}

}  // namespace
}  // namespace sktest
