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

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/run.h"
#include "vpc/core/exit_status.h"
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

// Starts build/program in cwd on the tour's host, types `keys` over the
// link, and takes its presents until it ends.
TourRun RunOnTourHost(const std::string& program, const std::vector<std::string>& args,
                      const fs::path& cwd, const std::vector<vpc::Keystroke>& keys,
                      const fs::path& dump) {
  vpc::tour::ScreenMapping screen = vpc::tour::ScreenMapping::Create();
  EXPECT_NE(screen.screen(), nullptr);
  int link[2];
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, link), 0);
  vpc::RunnerConfig config;
  config.tour_socket = link[1];
  config.tour_screen = screen.fd();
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
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    setenv(vpc::kRunnerVariable, request.c_str(), 1);
    execv(executable.c_str(), argv.data());
    _exit(127);
  }
  close(link[1]);
  TourRun run;
  vpc::tour::ScreenStamp stamp;
  vpc::MachineState state;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  bool closed = false;
  while (!closed && std::chrono::steady_clock::now() < deadline) {
    pollfd wait_for{link[0], POLLIN, 0};
    poll(&wait_for, 1, 100);
    while (const auto message = vpc::tour::ReceiveMessage(link[0], closed)) {
      if (message->kind == vpc::tour::MessageKind::kPresented &&
          vpc::tour::ReadScreen(*screen.screen(), stamp, state)) {
        run.shown = state;
      }
    }
  }
  // The last present may have come in with the end of the link.
  if (vpc::tour::ReadScreen(*screen.screen(), stamp, state)) run.shown = state;
  close(link[0]);
  if (!closed) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
