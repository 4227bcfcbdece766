// SPDX-License-Identifier: MIT
#include "tools/scrollkit/launch.h"

#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "vpc/base/exit_status.h"

namespace scrollkit {

namespace {

// While the program runs, SIGINT, SIGTERM and SIGHUP sent to scrollkit go on
// to the program (Ctrl+C at the terminal reaches both; the program takes the
// second one as the first), and scrollkit waits for it to end: the program
// removes what it was writing, and scrollkit then ends by the same signal,
// as a shell expects of a command it waits for. SIGQUIT stays ignored here,
// as a shell does while it waits.
std::atomic<pid_t> running_child{0};
std::atomic<int> received_signal{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

void ForwardToChild(int signal_number) {
  received_signal.store(signal_number);
  const pid_t child = running_child.load();
  if (child > 0) kill(child, signal_number);
}

constexpr int kForwarded[] = {SIGINT, SIGTERM, SIGHUP};

// Ends scrollkit by the signal it received, once everything else has ended
// as at any exit (scratch folders removed, output flushed).
void EndByReceivedSignal() {
  const int signal_number = received_signal.load();
  if (signal_number == 0) return;
  std::fflush(nullptr);
  std::signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal_number);
}

class ForwardSignals {
 public:
  ForwardSignals() {
    struct sigaction forward {};
    forward.sa_handler = ForwardToChild;
    sigemptyset(&forward.sa_mask);
    forward.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kForwarded); ++i) {
      sigaction(kForwarded[i], nullptr, &old_[i]);
      // A signal ignored by whoever started scrollkit (nohup) stays ignored.
      if (old_[i].sa_handler != SIG_IGN) sigaction(kForwarded[i], &forward, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGQUIT, &ignore, &old_quit_);
  }
  ~ForwardSignals() {
    running_child.store(0);
    for (std::size_t i = 0; i < std::size(kForwarded); ++i) {
      sigaction(kForwarded[i], &old_[i], nullptr);
    }
    sigaction(SIGQUIT, &old_quit_, nullptr);
    if (received_signal.load() != 0) {
      static const bool registered = std::atexit(EndByReceivedSignal) == 0;
      (void)registered;
    }
  }
  ForwardSignals(const ForwardSignals&) = delete;
  ForwardSignals& operator=(const ForwardSignals&) = delete;

  // The program started: a signal that came before it started reaches it now.
  void Started(pid_t child) {
    running_child.store(child);
    if (const int early = received_signal.load(); early != 0) kill(child, early);
  }

 private:
  struct sigaction old_[std::size(kForwarded)]{};
  struct sigaction old_quit_ {};
};

// One environment string holds at most 128 KiB; a longer request (a key
// list of many thousand keys, a long show text) goes into an unnamed file
// that the program inherits and reads at start-up.
constexpr std::size_t kLongestInlineRequest = 100 * 1024;

// The program's environment: this one, with the request in kRunnerVariable
// (the variable itself, or where the request's file is).
bool PassRequest(const std::string& request, std::vector<std::string>& environment) {
  const std::string prefix = std::string(vpc::kRunnerVariable) + "=";
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0) environment.emplace_back(*entry);
  }
  if (request.size() <= kLongestInlineRequest) {
    environment.push_back(prefix + request);
    return true;
  }
  const int fd = memfd_create("scrollkit-request", 0);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < request.size()) {
    const ssize_t n = write(fd, request.data() + done, request.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  if (lseek(fd, 0, SEEK_SET) != 0) return false;
  environment.push_back(prefix + std::string(vpc::kRequestFilePrefix) + std::to_string(fd));
  return true;
}

// A folder the program can be started in: a search-permitted directory.
bool CanEnter(const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return access(folder.c_str(), X_OK) == 0;
}

// The program in a process of its own, made without copying this one
// (posix_spawn), with the terminal's signals back at their defaults (the
// ones scrollkit catches are reset by the start itself).
int Spawn(const Launch& launch, std::vector<char*>& argv, std::vector<char*>& envp, pid_t& child) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  if (!launch.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, launch.folder.c_str());
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  const int error = posix_spawn(&child, launch.executable.c_str(), &actions, &attributes,
                                argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

}  // namespace

int RunToEnd(const Launch& launch) {
  const std::string request = vpc::EncodeRunnerConfig(launch.config);
  std::string name = launch.executable.string();
  std::vector<std::string> args = launch.args;
  std::vector<char*> argv;
  argv.push_back(name.data());
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  std::vector<std::string> environment;
  if (!PassRequest(request, environment)) {
    std::fprintf(stderr, "scrollkit: cannot pass the runner's request to %s: %s\n", name.c_str(),
                 std::strerror(errno));
    return vpc::exit_status::kCannotExecute;
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  if (!launch.folder.empty() && !CanEnter(launch.folder.string())) {
    std::fprintf(stderr, "scrollkit: cannot enter %s: %s\n", launch.folder.c_str(),
                 std::strerror(errno));
    return vpc::exit_status::kCannotExecute;
  }

  std::fflush(nullptr);
  ForwardSignals forward;
  pid_t child = -1;
  if (const int error = Spawn(launch, argv, envp, child); error != 0) {
    std::fprintf(stderr, "scrollkit: cannot start %s: %s\n", name.c_str(), std::strerror(error));
    return vpc::exit_status::kCannotExecute;
  }
  forward.Started(child);

  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return vpc::exit_status::kCannotExecute;
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace scrollkit
