// SPDX-License-Identifier: MIT
// One program run in the tour: its own process, started with the tour's host
// in its runner request, and the tour's ends of the link (the shared screen
// and its bell, the socket, the program's standard output).
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vpc/hosts/tour/tour_link.h"
#include "vpc/runner/runner_config.h"

namespace tour {

struct SessionRequest {
  std::string name;
  std::filesystem::path executable;
  std::vector<std::string> args;
  std::filesystem::path folder;  // where it runs
  vpc::RunnerConfig config;      // the tour's fields are filled in by Start
};

class Session {
 public:
  // Starts the program; null with the reason when it cannot start.
  static std::unique_ptr<Session> Start(SessionRequest request, std::string& error);
  // A program still running is asked to close, as its window would be.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const std::string& name() const { return name_; }
  void Send(const vpc::tour::Message& message);
  // What to wait on for the program's next present, message, output or
  // end (valid until the next call); the wait fills in their revents.
  std::span<pollfd> WaitFds();
  // The messages that came in, from what the last wait on WaitFds found
  // ready (its output goes on to the tour's standard output meanwhile);
  // never waits, and reads nothing the wait did not find: what is left
  // wakes the next wait at once. Valid until the next call: the tour takes
  // them at every present, without allocating.
  std::span<const vpc::tour::Message> TakeMessages();
  // The newest screen, when one was presented since the last call.
  bool TakeScreen(vpc::MachineState& state);
  bool HasPresented() const { return stamp_.presents != 0; }
  // The exit status once the program ended and its link and output closed
  // (which TakeMessages finds).
  std::optional<int> Status();
  // The last line the program wrote on its standard output.
  std::string LastLine() const { return line_.empty() ? last_line_ : line_; }

 private:
  Session() = default;
  // Whether the last wait on WaitFds found `fd` ready.
  bool Ready(int fd) const;
  void TakeLink();
  void TakeOutput();
  void Reap(bool wait);

  std::string name_;
  pid_t child_ = -1;
  int socket_ = -1;
  int output_ = -1;
  int exited_ = -1;  // a pidfd of the child: readable once it ended
  vpc::tour::ScreenMapping screen_;
  vpc::tour::Bell bell_;
  vpc::tour::ScreenStamp stamp_;
  bool link_open_ = true;
  bool output_open_ = true;
  std::string last_line_;
  std::string line_;
  std::optional<int> status_;
  std::vector<vpc::tour::Message> taken_;
  std::vector<pollfd> wait_fds_;
};

}  // namespace tour
