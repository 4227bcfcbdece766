// SPDX-License-Identifier: MIT
// Every `scrollkit font` command given each kind of bad input path: a
// folder, a FIFO, a device node, a missing file, an unreadable file and a
// huge (sparse) file. Each ends at once with status 1 and a message naming
// the path and the reason, and changes nothing; none hangs or aborts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <tuple>

#include "tests/font_commands/case_name.h"
#include "tests/font_commands/fixtures.h"
#include "tests/font_commands/tool_run.h"
#include "vpc/base/exit_status.h"

namespace {

using fonttest::RunTool;
using fonttest::ToolRun;

enum class BadPath { kFolder, kFifo, kDevice, kMissing, kUnreadable, kHuge };

constexpr std::uintmax_t kHugeBytes = 1u << 30;

struct BadPathCase {
  BadPath kind;
  const char* name;
  const char* reason;  // in the message
};

const BadPathCase kBadPaths[] = {
    {BadPath::kFolder, "Folder", "it is a folder"},
    {BadPath::kFifo, "Fifo", "it is a FIFO"},
    {BadPath::kDevice, "DeviceNode", "it is a device"},
    {BadPath::kMissing, "Missing", "No such file or directory"},
    {BadPath::kUnreadable, "Unreadable", "Permission denied"},
    {BadPath::kHuge, "Huge", "1073741824 bytes is more than"},
};

// A command with "@" where the bad path goes.
struct Use {
  const char* name;
  std::vector<std::string> args;
  const char* file_name;   // the bad file's name: its extension matters
  const char* limit;       // the stated size limit, for a huge file
  bool takes_a_huge_file;  // a palette: only its first 768 bytes are read
};

const Use kUses[] = {
    {"InfoOfAFont", {"font", "info", "@"}, "BAD.GLY", "at most 16647188 bytes", false},
    {"InfoOfAPalette", {"font", "info", "@"}, "BAD.PAL", "", true},
    {"SheetFont",
     {"font", "sheet", "@", "GOOD.PAL", "-o", "out.png"},
     "BAD.GLY",
     "at most 16647188 bytes",
     false},
    {"SheetPalette", {"font", "sheet", "GOOD.GLY", "@", "-o", "out.png"}, "BAD.PAL", "", true},
    {"DecompileFont",
     {"font", "decompile", "@", "-o", "out.txt"},
     "BAD.GLY",
     "at most 16647188 bytes",
     false},
    {"DecompilePalette",
     {"font", "decompile", "GOOD.GLY", "@", "-o", "out.txt"},
     "BAD.PAL",
     "",
     true},
    {"CompileSource",
     {"font", "compile", "@", "-o", "out.GLY"},
     "BAD.gly.txt",
     "at most 67108864 bytes",
     false},
    {"CompileSourceBesideItself",
     {"font", "compile", "@"},
     "BAD.gly.txt",
     "at most 67108864 bytes",
     false},
};

// Makes the bad path; false when this system cannot make it (no mknod).
bool MakeBadPath(BadPath kind, const std::filesystem::path& path) {
  switch (kind) {
    case BadPath::kFolder:
      return std::filesystem::create_directory(path);
    case BadPath::kFifo:
      return mkfifo(path.c_str(), 0644) == 0;
    case BadPath::kDevice:
      return fonttest::MakeCharacterDevice(path, 1, 5);
    case BadPath::kMissing:
      return true;
    case BadPath::kUnreadable:
      sktest::WriteBytes(path, std::vector<std::uint8_t>(30, 1));
      return chmod(path.c_str(), 0) == 0;
    case BadPath::kHuge:
      sktest::WriteBytes(path, {});
      std::filesystem::resize_file(path, kHugeBytes);
      return true;
  }
  return false;
}

// The first folder on the way to `path` (the path itself too when it is a
// folder) that the unprivileged user of the unreadable case may not pass
// through; empty when it may pass through them all.
std::string FolderClosedToNobody(const std::filesystem::path& path) {
  constexpr uid_t kNobody = 65534;
  for (std::filesystem::path folder = std::filesystem::absolute(path);;
       folder = folder.parent_path()) {
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      const mode_t pass = info.st_uid == kNobody   ? S_IXUSR
                          : info.st_gid == kNobody ? S_IXGRP
                                                   : S_IXOTH;
      if ((info.st_mode & pass) == 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return folder.string() + " (mode " + mode + ")";
      }
    }
    if (folder == folder.root_path()) return {};
  }
}

class BadInputTest : public testing::TestWithParam<std::tuple<Use, BadPathCase>> {};

TEST_P(BadInputTest, EndsAtOnceWithTheReasonAndChangesNothing) {
  const auto& [use, bad] = GetParam();
  const sktest::TempDir dir;
  fonttest::MakeGoodFiles(dir.path());
  const std::filesystem::path bad_path = dir / use.file_name;
  if (!MakeBadPath(bad.kind, bad_path)) GTEST_SKIP() << "cannot make " << bad.name << " here";
  // Root reads any file: the unreadable one is read as an unprivileged user,
  // who may pass through the folder but not read the file.
  fonttest::ToolRunOptions options;
  if (bad.kind == BadPath::kUnreadable && geteuid() == 0) {
    options.as_nobody = true;
    ASSERT_EQ(chmod(dir.path().c_str(), 0711), 0);
    for (const std::filesystem::path& needed : {dir.path(), sktest::BuildDir() / "scrollkit"}) {
      if (const std::string closed = FolderClosedToNobody(needed); !closed.empty()) {
        GTEST_SKIP() << "the unprivileged user cannot reach " << needed.string() << ": " << closed
                     << " is closed to it";
      }
    }
  }
  std::vector<std::string> args = use.args;
  for (std::string& arg : args) {
    if (arg == "@") arg = bad_path.string();
  }
  const auto before = fonttest::Listing(dir.path());
  const ToolRun run = RunTool(args, dir.path(), options);
  ASSERT_TRUE(run.finished) << "still running at the deadline: " << run.err;
  if (run.exit_code == 125 && options.as_nobody) GTEST_SKIP() << "cannot run as nobody here";

  if (bad.kind == BadPath::kHuge && use.takes_a_huge_file) {
    // The loaders read a palette file's first 768 bytes; so does the tool.
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return;
  }
  EXPECT_EQ(run.exit_code, vpc::exit_status::kFileFailed) << run.err;
  EXPECT_NE(run.err.find(bad_path.string() + ": "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(bad.reason), std::string::npos) << run.err;
  if (bad.kind == BadPath::kHuge) {
    EXPECT_NE(run.err.find(use.limit), std::string::npos) << run.err;
  }
  EXPECT_EQ(fonttest::Listing(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, BadInputTest,
                         testing::Combine(testing::ValuesIn(kUses), testing::ValuesIn(kBadPaths)),
                         fonttest::RowName());

}  // namespace
