// SPDX-License-Identifier: MIT
// A program on the tour's host, with this test as the tour's window: the
// keys go over the link, the screens come back through the shared screen.
// Every snapshot of the run is the headless run's, and the screen the window
// was last shown is one of them: the host adds nothing.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/run.h"
#include "vpc/base/exit_status.h"
#include "vpc/hosts/tour/tour_link.h"
#include "vpc/runner/keynames.h"
#include "vpc/runner/runner_config.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct TourRun {
  int exit_code = -1;
  std::optional<vpc::MachineState> shown;  // the newest screen the window got
};

void KeepAcrossExec(int fd) {
  fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) & ~FD_CLOEXEC);
}

// A program started on the tour's host, with this test's ends of the link.
struct Started {
  vpc::tour::ScreenMapping screen;
  vpc::tour::Bell bell;
  int link = -1;
  pid_t child = -1;
};

// Starts build/program in cwd on the tour's host with `keys` already typed.
Started StartOnTourHost(const std::string& program, const std::vector<std::string>& args,
                        const fs::path& cwd, const std::vector<vpc::Keystroke>& keys,
                        const fs::path& dump) {
  Started started;
  started.screen = vpc::tour::ScreenMapping::Create();
  EXPECT_NE(started.screen.screen(), nullptr);
  started.bell = vpc::tour::Bell::Create();
  EXPECT_GE(started.bell.fd(), 0);
  int link[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, link), 0);
  vpc::RunnerConfig config;
  config.tour_socket = link[1];
  config.tour_screen = started.screen.fd();
  config.tour_bell = started.bell.fd();
  config.recording.dump_dir = dump.string();
  const std::string request = vpc::EncodeRunnerConfig(config);
  for (const vpc::Keystroke& key : keys) {
    EXPECT_TRUE(vpc::tour::SendMessage(
        link[0], vpc::tour::Message{.kind = vpc::tour::MessageKind::kKey, .key = key}));
  }
  const std::string executable = (sktest::BuildDir() / program).string();
  std::vector<char*> argv{const_cast<char*>(executable.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    KeepAcrossExec(config.tour_socket);
    KeepAcrossExec(config.tour_screen);
    KeepAcrossExec(config.tour_bell);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    setenv(vpc::kRunnerVariable, request.c_str(), 1);
    execv(executable.c_str(), argv.data());
    _exit(127);
  }
  close(link[1]);
  started.link = link[0];
  started.child = child;
  return started;
}

// Waits for the child with a deadline; its exit status, or nullopt when it
// was still running (it is killed then).
std::optional<int> AwaitExit(pid_t child, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return std::nullopt;
    }
    poll(nullptr, 0, 10);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Starts build/program in cwd on the tour's host, types `keys` over the
// link, and takes its presents until it ends.
TourRun RunOnTourHost(const std::string& program, const std::vector<std::string>& args,
                      const fs::path& cwd, const std::vector<vpc::Keystroke>& keys,
                      const fs::path& dump) {
  Started started = StartOnTourHost(program, args, cwd, keys, dump);
  TourRun run;
  vpc::tour::ScreenStamp stamp;
  vpc::MachineState state;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  bool closed = false;
  while (!closed && std::chrono::steady_clock::now() < deadline) {
    std::array<pollfd, 2> wait_for{{{started.link, POLLIN, 0}, {started.bell.fd(), POLLIN, 0}}};
    poll(wait_for.data(), wait_for.size(), 100);
    while (vpc::tour::ReceiveMessage(started.link, closed)) {
    }
    if (wait_for[1].revents != 0) {
      started.bell.Clear();
      if (vpc::tour::ReadScreen(*started.screen.screen(), stamp, state)) run.shown = state;
    }
  }
  // The last present may have come in with the end of the link.
  if (vpc::tour::ReadScreen(*started.screen.screen(), stamp, state)) run.shown = state;
  close(started.link);
  run.exit_code = AwaitExit(started.child, closed ? 10s : 0s).value_or(-1);
  return run;
}

std::vector<fs::path> Snapshots(const fs::path& dump, const std::string& prefix) {
  std::vector<fs::path> files;
  for (int n = 1;; ++n) {
    const fs::path file = prefix == "read" ? sktest::ReadFile(dump, n) : sktest::FrameFile(dump, n);
    if (!fs::exists(file)) break;
    files.push_back(file);
  }
  return files;
}

struct HostCase {
  std::string name;
  std::string program;
  std::vector<std::string> args;
  std::string keys;  // runner key names
};

class TourHostTest : public testing::TestWithParam<HostCase> {};

TEST_P(TourHostTest, GivesTheHeadlessSnapshots) {
  const HostCase& test = GetParam();
  const sktest::TempDir folder;
  for (const char* file : {"FONT000.GLY", "FONT000.PAL", "FONT018.GLY", "FONT018.PAL"}) {
    if (fs::exists(sktest::BuildDir() / file)) sktest::CopyDataFile(file, folder.path());
  }
  const vpc::KeyList keys = vpc::ParseKeyList(test.keys);
  ASSERT_TRUE(keys.ok()) << keys.bad_name;
  ASSERT_LE(keys.keys.size(), 15u) << "more keys than the BIOS buffer holds at once";

  const fs::path toured = folder / "toured";
  const TourRun run = RunOnTourHost(test.program, test.args, folder.path(), keys.keys, toured);
  ASSERT_EQ(run.exit_code, vpc::exit_status::kOk);

  const fs::path headless = folder / "headless";
  std::vector<std::string> args{"run",    "--headless",      "--keys",    test.keys,
                                "--dump", headless.string(), test.program};
  args.insert(args.end(), test.args.begin(), test.args.end());
  const sktest::RunResult reference = sktest::RunScrollkit(args, folder.path());
  ASSERT_EQ(reference.exit_code, vpc::exit_status::kOk) << reference.err;

  const std::vector<fs::path> expected = Snapshots(headless, "read");
  const std::vector<fs::path> seen = Snapshots(toured, "read");
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(sktest::ReadBytes(seen[i]), sktest::ReadBytes(expected[i])) << seen[i];
  }
  EXPECT_EQ(sktest::ReadBytes(toured / "final.vga"), sktest::ReadBytes(headless / "final.vga"));

  // What the window was last given is a screen of the run: the last read's
  // or the final one.
  ASSERT_TRUE(run.shown.has_value()) << "nothing was presented";
  const auto shown = vpc::EncodeSnapshot(*run.shown);
  const std::vector<std::uint8_t> shown_bytes(shown.begin(), shown.end());
  EXPECT_TRUE(shown_bytes == sktest::ReadBytes(expected.back()) ||
              shown_bytes == sktest::ReadBytes(headless / "final.vga"));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, TourHostTest,
    testing::Values(HostCase{"showtext", "showtext", {}, "Space"},
                    HostCase{"glyedit",
                             "glyedit",
                             {"FONT000"},
                             "Space PgDn Ins Right Ins F2 F2 Down Ins F5 F9 PgDn F9 Esc"}),
    [](const testing::TestParamInfo<HostCase>& param) { return param.param.name; });

}  // namespace

namespace {

bool Rings(const vpc::tour::Bell& bell) {
  pollfd wait_for{bell.fd(), POLLIN, 0};
  return poll(&wait_for, 1, 0) == 1;
}

// The window sleeps until the bell: every present rings it, rings not yet
// taken count once, and a clear lets the next wait sleep.
TEST(TourBell, RingsUntilClearedAndAgainAtTheNextPresent) {
  const vpc::tour::Bell bell = vpc::tour::Bell::Create();
  ASSERT_GE(bell.fd(), 0);
  EXPECT_FALSE(Rings(bell));
  bell.Ring();
  bell.Ring();
  EXPECT_TRUE(Rings(bell));
  bell.Clear();
  EXPECT_FALSE(Rings(bell));
  bell.Clear();  // nothing to take: no wait
  EXPECT_FALSE(Rings(bell));
  bell.Ring();
  EXPECT_TRUE(Rings(bell));
}

// The program writes only the blocks that changed; the window still reads
// the whole screen, wherever the change was.
struct ChangeCase {
  std::string name;
  std::size_t video_at;  // kWindowBytes: the video is left as it was
  std::size_t dac_at;    // kDacBytes: the same
  std::size_t text_at;   // kTextBytes: the same
};

class SharedScreenChange : public testing::TestWithParam<ChangeCase> {};

TEST_P(SharedScreenChange, ReadsBackTheWholeNewScreen) {
  const ChangeCase& change = GetParam();
  const vpc::tour::ScreenMapping mapping = vpc::tour::ScreenMapping::Create();
  ASSERT_NE(mapping.screen(), nullptr);
  vpc::MachineState first;
  first.mode = 0x13;
  for (std::size_t i = 0; i < first.video.size(); ++i)
    first.video[i] = static_cast<std::uint8_t>(i);
  for (std::size_t i = 0; i < first.dac.size(); ++i)
    first.dac[i] = static_cast<std::uint8_t>(i % 64);
  first.text.fill(0x41);
  vpc::tour::WriteScreen(*mapping.screen(), first, 1);
  vpc::tour::ScreenStamp stamp;
  vpc::MachineState read;
  ASSERT_TRUE(vpc::tour::ReadScreen(*mapping.screen(), stamp, read));
  EXPECT_EQ(vpc::EncodeSnapshot(read), vpc::EncodeSnapshot(first));

  vpc::MachineState second = first;
  if (change.video_at < second.video.size()) second.video[change.video_at] ^= 0xFF;
  if (change.dac_at < second.dac.size()) second.dac[change.dac_at] ^= 0x3F;
  if (change.text_at < second.text.size()) second.text[change.text_at] = 0x42;
  vpc::tour::WriteScreen(*mapping.screen(), second, 2);
  ASSERT_TRUE(vpc::tour::ReadScreen(*mapping.screen(), stamp, read));
  EXPECT_EQ(vpc::EncodeSnapshot(read), vpc::EncodeSnapshot(second));
  // Nothing presented since: nothing to read.
  EXPECT_FALSE(vpc::tour::ReadScreen(*mapping.screen(), stamp, read));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SharedScreenChange,
    testing::Values(
        ChangeCase{"FirstVideoByte", 0, vpc::kDacBytes, vpc::kTextBytes},
        ChangeCase{"LastVideoByte", vpc::kWindowBytes - 1, vpc::kDacBytes, vpc::kTextBytes},
        ChangeCase{"VideoByteInsideABlock", 300 * 100 + 7, vpc::kDacBytes, vpc::kTextBytes},
        ChangeCase{"LastDacByte", vpc::kWindowBytes, vpc::kDacBytes - 1, vpc::kTextBytes},
        ChangeCase{"LastTextByte", vpc::kWindowBytes, vpc::kDacBytes, vpc::kTextBytes - 1},
        ChangeCase{"AllThree", 4096, 0, 2000}),
    [](const testing::TestParamInfo<ChangeCase>& param) { return param.param.name; });

// A program sleeping between retraces wakes when the tour's end of the link
// closes (the tour went away) and ends as when its own window is closed.
TEST(TourHostLink, AProgramEndsWhenTheToursEndCloses) {
  const sktest::TempDir folder;
  for (const char* file : {"FONT000.GLY", "FONT000.PAL", "FONT018.GLY", "FONT018.PAL"}) {
    if (fs::exists(sktest::BuildDir() / file)) sktest::CopyDataFile(file, folder.path());
  }
  Started started = StartOnTourHost("simple", {}, folder.path(), {}, folder / "dump");
  // The first present shows it runs its retraces.
  pollfd bell{started.bell.fd(), POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (poll(&bell, 1, 50) == 0 && std::chrono::steady_clock::now() < deadline) {
  }
  ASSERT_NE(bell.revents, 0) << "simple presented nothing";
  close(started.link);
  EXPECT_EQ(AwaitExit(started.child, 10s), vpc::exit_status::kOk);
}

}  // namespace
