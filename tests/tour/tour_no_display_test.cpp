// SPDX-License-Identifier: MIT
// The tour with no display to open its window on: DISPLAY unset, empty, or
// naming a server that is not there. SDL would fall back to a driver that
// shows nothing and the tour would run unseen for ever; instead it says
// what `scrollkit run` says in the same place and ends with status 1.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/support/background.h"
#include "tests/support/run.h"
#include "vpc/base/exit_status.h"

namespace sktest {
namespace {

constexpr const char* kNoDisplay = "no display to open the window on";

struct NoDisplay {
  const char* name;
  std::vector<std::pair<std::string, std::string>> set;
  std::vector<std::string> unset;
};

const NoDisplay kNoDisplays[] = {
    {"DisplayUnset", {}, {"DISPLAY"}},
    {"DisplayEmpty", {{"DISPLAY", ""}}, {}},
    // A display number no X server of this machine listens on.
    {"DisplayNotThere", {{"DISPLAY", ":4093"}}, {}},
};

// scrollkit `args` with the row's display and no driver asked for, to its
// end within the deadline.
struct Ended {
  bool ended = false;
  int status = 0;
  std::string err;
};

Ended RunWithout(const NoDisplay& row, const std::vector<std::string>& args, const fs::path& dir) {
  BackgroundStart start;
  start.executable = "scrollkit";
  start.args = args;
  start.cwd = dir;
  start.environment = row.set;
  start.environment.emplace_back("HOME", dir.string());
  start.unset = row.unset;
  for (const char* name : {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) start.unset.emplace_back(name);
  Background job(start);
  Ended ended;
  const std::optional<int> status = job.WaitForEnd();
  ended.ended = status.has_value();
  ended.status = status.value_or(0);
  ended.err = job.Err();
  return ended;
}

class TourNoDisplayTest : public testing::TestWithParam<NoDisplay> {};

TEST_P(TourNoDisplayTest, SaysWhatRunSaysAndEndsWithStatusOne) {
  const NoDisplay& row = GetParam();
  const TempDir dir;
  const Ended run = RunWithout(row, {"run", "simple"}, dir.path());
  ASSERT_TRUE(run.ended) << "scrollkit run still runs";
  ASSERT_NE(run.err.find(kNoDisplay), std::string::npos) << run.err;

  for (const std::vector<std::string>& play :
       {std::vector<std::string>{"play"}, std::vector<std::string>{"play", "simple"}}) {
    const Ended tour = RunWithout(row, play, dir.path());
    ASSERT_TRUE(tour.ended) << "the tour still runs, unseen: " << tour.err;
    EXPECT_TRUE(WIFEXITED(tour.status) && WEXITSTATUS(tour.status) == vpc::exit_status::kNoWindow)
        << DescribeStatus(tour.status) << "\n"
        << tour.err;
    EXPECT_NE(tour.err.find(kNoDisplay), std::string::npos) << tour.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Tour, TourNoDisplayTest, testing::ValuesIn(kNoDisplays),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace sktest
