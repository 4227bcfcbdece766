// SPDX-License-Identifier: MIT
// A program of the build started in the background as a shell starts a job:
// in a process group of its own, so a test can send a signal to it alone or
// to its whole group (Ctrl+C at a terminal), and see that every process it
// started has ended.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/wait.h"

namespace sktest {

struct BackgroundStart {
  std::string executable;  // a file of the build folder, e.g. "scrollkit"
  std::vector<std::string> args;
  std::filesystem::path cwd;
  std::vector<std::pair<std::string, std::string>> environment;  // set
  std::vector<std::string> unset;                                // removed
};

class Background {
 public:
  explicit Background(const BackgroundStart& start);
  // Kills what is left of the group and reaps the process.
  ~Background();
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  pid_t pid() const { return pid_; }
  void Signal(int signal_number) const;
  void SignalGroup(int signal_number) const;
  // The wait status once the process ended; nothing at the deadline.
  std::optional<int> WaitForEnd(std::chrono::milliseconds deadline = kGenerousDeadline);
  // True once no live process of the group is left (zombies do not count).
  bool WaitForGroupToEnd(std::chrono::milliseconds deadline = kGenerousDeadline) const;
  // The live processes of the group, as "PID NAME" lines.
  std::string GroupProcesses() const;
  std::string Err() const;  // what it wrote to standard error so far

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::filesystem::path err_file_;
  std::string scratch_;
};

// "ended by SIGTERM", "exit status 3": a wait status for a message.
std::string DescribeStatus(int status);

}  // namespace sktest
