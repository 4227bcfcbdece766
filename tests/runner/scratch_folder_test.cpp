// SPDX-License-Identifier: MIT
// A scratch folder left by a process that was killed with SIGKILL (which no
// handler sees) is removed by the next scratch folder of its kind; a folder
// whose owner lives, a young one, another kind's or another thing of the
// same name is left alone.
#include "tools/shared/scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/run.h"

namespace sktest {
namespace {

// The system's temporary folder is the test's own while it runs.
class OwnTemporaryFolder {
 public:
  explicit OwnTemporaryFolder(const fs::path& folder) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~OwnTemporaryFolder() {
    if (old_) {
      setenv("TMPDIR", old_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  OwnTemporaryFolder(const OwnTemporaryFolder&) = delete;
  OwnTemporaryFolder& operator=(const OwnTemporaryFolder&) = delete;

 private:
  std::optional<std::string> old_;
};

void MakeOld(const fs::path& path) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(10));
}

struct Leftover {
  const char* name;
  const char* path;  // in the temporary folder
  bool folder;       // a folder, else a file
  bool old;
  bool held;  // a live scratch folder owns it
  bool removed;
};

const Leftover kLeftovers[] = {
    {"AbandonedFolder", "scrollkit-show-AbCd12", true, true, false, true},
    {"YoungFolderNotYetLocked", "scrollkit-show-AbCd12", true, false, false, false},
    {"FolderOfALiveOwner", "", true, true, true, false},
    {"AnotherKindsFolder", "scrollkit-play-AbCd12", true, true, false, false},
    {"NameOfAnotherLength", "scrollkit-show-AbCd123", true, true, false, false},
    {"FileOfTheSameName", "scrollkit-show-AbCd12", false, true, false, false},
};

class ScratchFolderTest : public testing::TestWithParam<Leftover> {};

TEST_P(ScratchFolderTest, RemovesOnlyWhatNoLiveOwnerHolds) {
  const Leftover& row = GetParam();
  const TempDir dir;
  const OwnTemporaryFolder own(dir.path());
  std::unique_ptr<tools::ScratchFolder> live;
  fs::path left = dir / row.path;
  if (row.held) {
    live = std::make_unique<tools::ScratchFolder>("scrollkit-show");
    ASSERT_TRUE(live->made()) << live->error();
    left = live->path();
  } else if (row.folder) {
    fs::create_directory(left);
  } else {
    WriteBytes(left, {1});
  }
  if (row.folder) WriteBytes(left / "SHOW.GLY", {1, 2, 3});
  if (row.old) MakeOld(left);

  {
    const tools::ScratchFolder next("scrollkit-show");
    ASSERT_TRUE(next.made()) << next.error();
    EXPECT_NE(next.path(), left);
    EXPECT_EQ(!fs::exists(left), row.removed) << left;
  }
  EXPECT_EQ(!fs::exists(left), row.removed) << "after the next one ended: " << left;
}

INSTANTIATE_TEST_SUITE_P(Leftovers, ScratchFolderTest, testing::ValuesIn(kLeftovers),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace sktest
