#include "tools/scrollkit/launch.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vpc/core/exit_status.h"

namespace scrollkit {

namespace {

// Ctrl+C at the terminal reaches the program too; the runner stays to report
// how it ended, as a shell does while it waits for a command.
class IgnoreTerminalSignals {
 public:
  IgnoreTerminalSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int_);
    sigaction(SIGQUIT, &ignore, &old_quit_);
  }
  ~IgnoreTerminalSignals() {
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGQUIT, &old_quit_, nullptr);
  }
  IgnoreTerminalSignals(const IgnoreTerminalSignals&) = delete;
  IgnoreTerminalSignals& operator=(const IgnoreTerminalSignals&) = delete;

 private:
  struct sigaction old_int_ {};
  struct sigaction old_quit_ {};
};

// One environment string holds at most 128 KiB; a longer request (a key
// list of many thousand keys, a long show text) goes into an unnamed file
// that the program inherits and reads at start-up.
constexpr std::size_t kLongestInlineRequest = 100 * 1024;

bool PassRequest(const std::string& request) {
  if (request.size() <= kLongestInlineRequest) {
    return setenv(vpc::kRunnerVariable, request.c_str(), 1) == 0;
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
  const std::string variable = std::string(vpc::kRequestFilePrefix) + std::to_string(fd);
  return setenv(vpc::kRunnerVariable, variable.c_str(), 1) == 0;
}

[[noreturn]] void StartChild(const Launch& launch, const std::string& request,
                             std::vector<char*>& argv) {
  signal(SIGINT, SIG_DFL);
  signal(SIGQUIT, SIG_DFL);
  if (!launch.folder.empty() && chdir(launch.folder.c_str()) != 0) {
    std::fprintf(stderr, "scrollkit: cannot enter %s: %s\n", launch.folder.c_str(),
                 std::strerror(errno));
    _exit(vpc::exit_status::kCannotExecute);
  }
  if (!PassRequest(request)) {
    std::fprintf(stderr, "scrollkit: cannot pass the runner's request to %s: %s\n",
                 launch.executable.c_str(), std::strerror(errno));
    _exit(vpc::exit_status::kCannotExecute);
  }
  execv(launch.executable.c_str(), argv.data());
  std::fprintf(stderr, "scrollkit: cannot start %s: %s\n", launch.executable.c_str(),
               std::strerror(errno));
  _exit(vpc::exit_status::kCannotExecute);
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

  std::fflush(nullptr);
  IgnoreTerminalSignals ignore;
  const pid_t child = fork();
  if (child < 0) {
    std::fprintf(stderr, "scrollkit: cannot start %s: %s\n", name.c_str(), std::strerror(errno));
    return vpc::exit_status::kCannotExecute;
  }
  if (child == 0) StartChild(launch, request, argv);

  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return vpc::exit_status::kCannotExecute;
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace scrollkit
