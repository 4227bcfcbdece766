// SPDX-License-Identifier: MIT
// A recording interrupted from outside: Ctrl+C at the terminal (SIGINT to
// the whole job), SIGTERM or SIGHUP to scrollkit while a headless run writes
// a GIF, a video or a dump. The program removes its uncommitted temporary
// and ends by the signal; scrollkit passes the signal on, waits, and ends by
// it too, as a shell expects. SIGKILL cannot be caught: the next run of the
// same recording sweeps what the killed one left.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/background.h"
#include "tests/support/case_names.h"
#include "tests/support/run.h"
#include "tests/support/wait.h"

namespace sktest {
namespace {

enum class Target { kJob, kScrollkit };

struct Interruption {
  const char* name;
  std::vector<std::string> recording;  // the options that record
  const char* written;                 // the file or folder it writes
  int signal_number;
  Target target;
};

const Interruption kInterruptions[] = {
    {"GifCtrlC", {"--gif", "out.gif"}, "out.gif", SIGINT, Target::kJob},
    {"GifSigterm", {"--gif", "out.gif"}, "out.gif", SIGTERM, Target::kScrollkit},
    {"GifSighup", {"--gif", "out.gif"}, "out.gif", SIGHUP, Target::kScrollkit},
    {"GifSigintToScrollkitAlone", {"--gif", "out.gif"}, "out.gif", SIGINT, Target::kScrollkit},
    {"VideoCtrlC", {"--video", "out.mp4"}, "out.mp4", SIGINT, Target::kJob},
    {"VideoSigterm", {"--video", "out.mp4"}, "out.mp4", SIGTERM, Target::kScrollkit},
    {"VideoSighup", {"--video", "out.webm"}, "out.webm", SIGHUP, Target::kScrollkit},
    {"DumpSigterm", {"--dump", "dump"}, "dump", SIGTERM, Target::kScrollkit},
};

// The temporaries of the atomic writer (".~HHHHHHHH.XXXXXX") anywhere under
// `folder`.
std::vector<std::string> Temporaries(const fs::path& folder) {
  std::vector<std::string> found;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(".~")) found.push_back(it->path().lexically_relative(folder).string());
  }
  return found;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + " ";
  return text;
}

bool HaveVideo() {
  return fs::exists(BuildDir() / "scrollkit-video.so");
}

BackgroundStart LongRecording(const fs::path& folder, const std::vector<std::string>& recording) {
  BackgroundStart start;
  start.executable = "scrollkit";
  start.cwd = folder;
  start.args = {"run", "--headless", "--frames", "10000000"};
  start.args.insert(start.args.end(), recording.begin(), recording.end());
  start.args.push_back("bars");
  return start;
}

class InterruptedRecordingTest : public testing::TestWithParam<Interruption> {};

TEST_P(InterruptedRecordingTest, LeavesNoTemporaryAndEndsByTheSignal) {
  const Interruption& row = GetParam();
  if (row.recording.front() == "--video" && !HaveVideo()) GTEST_SKIP() << "no video module";
  const TempDir dir;
  Background job(LongRecording(dir.path(), row.recording));
  ASSERT_TRUE(WaitUntil([&] {
    return !Temporaries(dir.path()).empty() || job.WaitForEnd(std::chrono::milliseconds(0));
  })) << "no temporary appeared: "
      << job.Err();
  ASSERT_FALSE(job.WaitForEnd(std::chrono::milliseconds(0))) << job.Err();

  if (row.target == Target::kJob) {
    job.SignalGroup(row.signal_number);
  } else {
    job.Signal(row.signal_number);
  }
  const std::optional<int> status = job.WaitForEnd();
  ASSERT_TRUE(status) << "scrollkit still runs: " << job.Err();
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == row.signal_number)
      << DescribeStatus(*status) << "\n"
      << job.Err();
  EXPECT_TRUE(job.WaitForGroupToEnd()) << "still running:\n" << job.GroupProcesses();
  EXPECT_EQ(Joined(Temporaries(dir.path())), "");
  if (row.recording.front() != "--dump") {
    EXPECT_FALSE(fs::exists(dir / row.written)) << "an unfinished recording was put in place";
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedRecordingTest, testing::ValuesIn(kInterruptions),
                         [](const auto& row) { return std::string(row.param.name); });

// SIGKILL leaves the temporary; the next recording of the same file removes
// it and writes the file.
TEST(KilledRecording, TheNextRunSweepsWhatItLeft) {
  const TempDir dir;
  {
    Background job(LongRecording(dir.path(), {"--gif", "out.gif"}));
    ASSERT_TRUE(WaitUntil([&] { return !Temporaries(dir.path()).empty(); })) << job.Err();
    job.SignalGroup(SIGKILL);
    ASSERT_TRUE(job.WaitForEnd());
    ASSERT_TRUE(job.WaitForGroupToEnd()) << job.GroupProcesses();
  }
  ASSERT_NE(Joined(Temporaries(dir.path())), "");
  const RunResult again =
      RunScrollkit({"run", "--headless", "--frames", "5", "--gif", "out.gif", "bars"}, dir.path());
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(Joined(Temporaries(dir.path())), "");
  EXPECT_TRUE(fs::exists(dir / "out.gif"));
}

}  // namespace
}  // namespace sktest
