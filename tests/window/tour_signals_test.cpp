// SPDX-License-Identifier: MIT
// `scrollkit play` killed while the tour's window shows a program (in Xvfb):
// SIGTERM or SIGHUP to scrollkit, Ctrl+C to the whole job, even SIGKILL to
// the tour's window. Every process of the tour ends (no program runs on
// unseen), the scratch folder of a show is gone, and scrollkit ends by the
// signal it was sent, as a shell expects.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/background.h"
#include "tests/support/run.h"
#include "tests/support/wait.h"
#include "tests/support/x_session.h"

namespace sktest {
namespace {

enum class Target { kScrollkit, kJob, kTourWindow };

struct Kill {
  const char* name;
  std::vector<std::string> play;  // after "play"
  const char* program;            // the program the tour starts
  int signal_number;
  Target target;
};

const Kill kKills[] = {
    {"SigtermToScrollkit", {"bars"}, "bars", SIGTERM, Target::kScrollkit},
    {"SighupToScrollkit", {"bars"}, "bars", SIGHUP, Target::kScrollkit},
    {"CtrlC", {"bars"}, "bars", SIGINT, Target::kJob},
    {"SigtermDuringAShow", {"mine.show"}, "simple", SIGTERM, Target::kScrollkit},
    {"SighupDuringAShow", {"mine.show"}, "simple", SIGHUP, Target::kScrollkit},
    {"SigtermWhileShowtextWaitsForAKey", {"showtext"}, "showtext", SIGTERM, Target::kScrollkit},
    {"SighupOnTheMenu", {}, "", SIGHUP, Target::kScrollkit},
    {"SigkillToTheTourWindow", {"bars"}, "bars", SIGKILL, Target::kTourWindow},
};

// The process of the group called `name`, or -1.
pid_t FindProcess(const Background& job, const std::string& name) {
  std::istringstream lines(job.GroupProcesses());
  pid_t pid = -1;
  std::string found;
  while (lines >> pid >> found) {
    if (found == name) return pid;
  }
  return -1;
}

std::vector<std::string> ScratchFolders(const fs::path& temp) {
  std::vector<std::string> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(temp)) {
    if (entry.path().filename().string().starts_with("scrollkit-")) {
      found.push_back(entry.path().filename().string());
    }
  }
  return found;
}

class TourSignalsTest : public testing::TestWithParam<Kill> {
 protected:
  static void SetUpTestSuite() {
    if (wintest::HaveProgram("Xvfb")) server_ = wintest::XServer::Start(640, 480, error_).release();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!wintest::HaveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_NE(server_, nullptr) << error_;
  }

  static wintest::XServer* server_;
  static std::string error_;
};

wintest::XServer* TourSignalsTest::server_ = nullptr;
std::string TourSignalsTest::error_;

TEST_P(TourSignalsTest, EndsTheTourAndItsProgram) {
  const Kill& row = GetParam();
  const TempDir dir;
  const fs::path temp = dir / "tmp";
  fs::create_directories(temp);
  fs::create_directories(dir / "home");
  const std::string show = "effect = \"simple\"\ntext = \"A SHOW IN THE TOUR\"\n";
  WriteBytes(dir / "mine.show", {show.begin(), show.end()});

  BackgroundStart start;
  start.executable = "scrollkit";
  start.args = {"play"};
  start.args.insert(start.args.end(), row.play.begin(), row.play.end());
  start.cwd = dir.path();
  start.environment = {{"DISPLAY", server_->display()},
                       {"SDL_VIDEODRIVER", "x11"},
                       {"SDL_RENDER_DRIVER", "software"},
                       {"SDL_FRAMEBUFFER_ACCELERATION", "0"},
                       {"HOME", (dir / "home").string()},
                       {"XDG_CACHE_HOME", (dir / "home" / "cache").string()},
                       {"XDG_CONFIG_HOME", (dir / "home" / "config").string()},
                       {"TMPDIR", temp.string()}};
  Background job(start);
  // On the menu no program runs: the tour's window is waited for.
  const std::string started = *row.program != 0 ? row.program : "scrollkit-tour";
  ASSERT_TRUE(WaitUntil([&] {
    return FindProcess(job, started) > 0 || job.WaitForEnd(std::chrono::milliseconds(0));
  })) << "the tour did not start "
      << started << ": " << job.Err();
  ASSERT_FALSE(job.WaitForEnd(std::chrono::milliseconds(0))) << job.Err();

  switch (row.target) {
    case Target::kScrollkit:
      job.Signal(row.signal_number);
      break;
    case Target::kJob:
      job.SignalGroup(row.signal_number);
      break;
    case Target::kTourWindow: {
      // A pid of -1 would signal every process there is.
      const pid_t tour = FindProcess(job, "scrollkit-tour");
      ASSERT_GT(tour, 0) << "no scrollkit-tour in the job:\n" << job.GroupProcesses();
      ASSERT_EQ(kill(tour, row.signal_number), 0);
      break;
    }
  }
  const std::optional<int> status = job.WaitForEnd();
  ASSERT_TRUE(status) << "scrollkit play still runs: " << job.Err();
  if (row.target == Target::kTourWindow) {
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + row.signal_number)
        << DescribeStatus(*status);
  } else {
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == row.signal_number)
        << DescribeStatus(*status) << "\n"
        << job.Err();
  }
  EXPECT_TRUE(job.WaitForGroupToEnd()) << "still running:\n" << job.GroupProcesses();
  EXPECT_TRUE(ScratchFolders(temp).empty()) << ScratchFolders(temp).front();
}

INSTANTIATE_TEST_SUITE_P(Play, TourSignalsTest, testing::ValuesIn(kKills),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace sktest
