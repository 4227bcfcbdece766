// SPDX-License-Identifier: MIT
#include "tests/support/background.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "tests/support/run.h"

namespace sktest {

namespace {

// The live processes of group `group`, read from /proc.
std::vector<std::pair<pid_t, std::string>> ProcessesOfGroup(pid_t group) {
  std::vector<std::pair<pid_t, std::string>> found;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (const dirent* entry = readdir(proc)) {
    const pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    // Read with read(2): a process that ends meanwhile makes the read fail
    // with ESRCH, which a stream would throw; it is simply gone.
    const int fd =
        open((std::string("/proc/") + entry->d_name + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char buffer[1024];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    close(fd);
    if (got <= 0) continue;
    const std::string text(buffer, static_cast<std::size_t>(got));
    // "PID (NAME) STATE PPID PGRP ...": the name may hold spaces.
    const auto name_end = text.rfind(')');
    const auto name_start = text.find('(');
    if (name_end == std::string::npos || name_start == std::string::npos) continue;
    std::istringstream rest(text.substr(name_end + 1));
    char state = 0;
    pid_t parent = 0;
    pid_t pgrp = 0;
    if (!(rest >> state >> parent >> pgrp)) continue;
    if (pgrp == group && state != 'Z' && state != 'X') {
      found.emplace_back(pid, text.substr(name_start + 1, name_end - name_start - 1));
    }
  }
  closedir(proc);
  return found;
}

}  // namespace

Background::Background(const BackgroundStart& start) {
  char pattern[] = "/tmp/sktest-job-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  scratch_ = pattern;
  err_file_ = scratch_ + "/stderr";
  const std::string executable = (BuildDir() / start.executable).string();
  std::vector<char*> argv{const_cast<char*>(executable.c_str())};
  for (const std::string& arg : start.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    setpgid(0, 0);
    // A test runner may have left these ignored or blocked; a job starts
    // with them at their defaults.
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      std::signal(signal_number, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (chdir(start.cwd.c_str()) != 0) _exit(126);
    const int null_in = open("/dev/null", O_RDONLY);
    const int null_out = open("/dev/null", O_WRONLY);
    const int err = open(err_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null_in, 0);
    dup2(null_out, 1);
    dup2(err, 2);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const auto& [name, value] : start.environment) setenv(name.c_str(), value.c_str(), 1);
    for (const std::string& name : start.unset) unsetenv(name.c_str());
    execv(executable.c_str(), argv.data());
    _exit(127);
  }
  setpgid(pid_, pid_);  // also here, so the group exists before any signal
}

Background::~Background() {
  if (!status_) {
    kill(-pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  } else {
    kill(-pid_, SIGKILL);  // anything the job left behind
  }
  WaitForGroupToEnd(std::chrono::milliseconds(10'000));
  std::error_code ignored;
  std::filesystem::remove_all(scratch_, ignored);
}

// Never with a pid of 0 or less: kill would reach the test's own group, or
// every process there is.
void Background::Signal(int signal_number) const {
  if (pid_ > 0) kill(pid_, signal_number);
}

void Background::SignalGroup(int signal_number) const {
  if (pid_ > 0) kill(-pid_, signal_number);
}

std::optional<int> Background::WaitForEnd(std::chrono::milliseconds deadline) {
  if (status_) return status_;
  WaitUntil(
      [this] {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        return status_.has_value();
      },
      deadline);
  return status_;
}

bool Background::WaitForGroupToEnd(std::chrono::milliseconds deadline) const {
  return WaitUntil([this] { return ProcessesOfGroup(pid_).empty(); }, deadline);
}

std::string Background::GroupProcesses() const {
  std::string lines;
  for (const auto& [pid, name] : ProcessesOfGroup(pid_)) {
    lines += std::to_string(pid) + " " + name + "\n";
  }
  return lines;
}

std::string Background::Err() const {
  std::ifstream in(err_file_);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string DescribeStatus(int status) {
  if (WIFSIGNALED(status)) {
    const char* name = sigabbrev_np(WTERMSIG(status));
    return std::string("ended by SIG") + (name != nullptr ? name : "?");
  }
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace sktest
