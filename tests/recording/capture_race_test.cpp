// SPDX-License-Identifier: MIT
// Two windows of one program capturing into one folder at once: each
// capture claims its NAME-NNN when it starts, so the second never takes the
// first one's number and neither file replaces the other. A name already
// taken in any way (a file, a dangling link, the empty claim of a window
// that was killed) is skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/run.h"
#include "vpc/capture/screenshot.h"

namespace sktest {
namespace {

struct Race {
  const char* name;
  std::function<void(const fs::path&)> before;  // what the folder holds first
  std::vector<std::string> recorded;            // the two recordings' files
};

const Race kRaces[] = {
    {"EmptyFolder", [](const fs::path&) {}, {"simple-001.gif", "simple-002.gif"}},
    {"FirstNumberTaken",
     [](const fs::path& dir) { WriteBytes(dir / "simple-001.gif", {1}); },
     {"simple-002.gif", "simple-003.gif"}},
    {"DanglingLinkOnTheFirstNumber",
     [](const fs::path& dir) { fs::create_symlink(dir / "gone.gif", dir / "simple-001.gif"); },
     {"simple-002.gif", "simple-003.gif"}},
    {"ClaimOfAKilledWindow",
     [](const fs::path& dir) { WriteBytes(dir / "simple-001.gif", {}); },
     {"simple-002.gif", "simple-003.gif"}},
};

class CaptureRaceTest : public testing::TestWithParam<Race> {};

TEST_P(CaptureRaceTest, TwoRecordingsAtOnceTakeTwoNumbers) {
  const Race& race = GetParam();
  const TempDir dir;
  race.before(dir.path());
  vpc::Captures first("simple", dir.path());
  vpc::Captures second("simple", dir.path());
  first.ToggleRecording();
  second.ToggleRecording();  // before the first has written anything
  for (const std::string& name : race.recorded) {
    EXPECT_TRUE(fs::exists(dir / name)) << name << " is not claimed";
  }
  first.ToggleRecording();
  second.ToggleRecording();
  for (const std::string& name : race.recorded) {
    ASSERT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_GT(fs::file_size(dir / name), 0u) << name << " was not written";
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".~")) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Captures, CaptureRaceTest, testing::ValuesIn(kRaces),
                         [](const auto& row) { return std::string(row.param.name); });

// A recording that cannot start gives its number back.
TEST(CaptureClaim, ARecordingThatCannotStartLeavesNothing) {
  const TempDir dir;
  const fs::path missing = dir / "missing";
  vpc::Captures captures("simple", missing);
  captures.ToggleRecording();
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace sktest
