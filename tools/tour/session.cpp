// SPDX-License-Identifier: MIT
#include "tools/tour/session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "vpc/base/exit_status.h"

namespace tour {

namespace {

using vpc::tour::Message;
using vpc::tour::MessageKind;

constexpr auto kShortWait = std::chrono::milliseconds(5);
// The last line is kept for the page of a stopped program: its start is
// all a page shows, so an endless line costs no more than this.
constexpr std::size_t kLongestKeptLine = 4096;

void KeepAcrossExec(int fd) {
  fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) & ~FD_CLOEXEC);
}

[[noreturn]] void StartChild(const SessionRequest& request, const std::string& runner, int output,
                             std::vector<char*>& argv, pid_t tour) {
  signal(SIGPIPE, SIG_DFL);
  // The tour reads these from a descriptor; its program takes them itself.
  sigset_t closing;
  sigemptyset(&closing);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&closing, signal_number);
  sigprocmask(SIG_UNBLOCK, &closing, nullptr);
  // A tour that ends in any way (killed too) takes its program with it.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != tour) _exit(vpc::exit_status::kCannotExecute);
  if (chdir(request.folder.c_str()) != 0) {
    std::fprintf(stderr, "scrollkit: cannot enter %s: %s\n", request.folder.c_str(),
                 std::strerror(errno));
    _exit(vpc::exit_status::kCannotExecute);
  }
  KeepAcrossExec(request.config.tour_socket);
  KeepAcrossExec(request.config.tour_screen);
  KeepAcrossExec(request.config.tour_bell);
  dup2(output, STDOUT_FILENO);
  setenv(vpc::kRunnerVariable, runner.c_str(), 1);
  execv(request.executable.c_str(), argv.data());
  std::fprintf(stderr, "scrollkit: cannot start %s: %s\n", request.executable.c_str(),
               std::strerror(errno));
  _exit(vpc::exit_status::kCannotExecute);
}

}  // namespace

std::unique_ptr<Session> Session::Start(SessionRequest request, std::string& error) {
  std::unique_ptr<Session> session(new Session());
  session->name_ = request.name;
  session->screen_ = vpc::tour::ScreenMapping::Create();
  if (session->screen_.screen() == nullptr) {
    error = std::string("cannot make the shared screen: ") + std::strerror(errno);
    return nullptr;
  }
  session->bell_ = vpc::tour::Bell::Create();
  if (session->bell_.fd() < 0) {
    error = std::string("cannot make the screen's bell: ") + std::strerror(errno);
    return nullptr;
  }
  int link[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, link) != 0) {
    error = std::string("cannot make the link: ") + std::strerror(errno);
    return nullptr;
  }
  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    close(link[0]);
    close(link[1]);
    return nullptr;
  }
  request.config.tour_socket = link[1];
  request.config.tour_screen = session->screen_.fd();
  request.config.tour_bell = session->bell_.fd();
  const std::string runner = vpc::EncodeRunnerConfig(request.config);
  std::string program = request.executable.string();
  std::vector<std::string> args = request.args;
  std::vector<char*> argv{program.data()};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  std::fflush(nullptr);
  const pid_t tour = getpid();
  const pid_t child = fork();
  if (child == 0) StartChild(request, runner, output[1], argv, tour);
  close(link[1]);
  close(output[1]);
  if (child < 0) {
    error = std::string("cannot start it: ") + std::strerror(errno);
    close(link[0]);
    close(output[0]);
    return nullptr;
  }
  session->child_ = child;
  session->socket_ = link[0];
  session->output_ = output[0];
  fcntl(session->output_, F_SETFL, fcntl(session->output_, F_GETFL) | O_NONBLOCK);
  session->exited_ = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  return session;
}

Session::~Session() {
  Send(Message{.kind = MessageKind::kClose});
  // A program that does not end when asked is stopped.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while ((TakeLink(), TakeOutput(), !Status()) && std::chrono::steady_clock::now() < deadline) {
    pollfd wait_for{exited_, POLLIN, 0};
    if (exited_ < 0 || poll(&wait_for, 1, 20) < 0) std::this_thread::sleep_for(kShortWait);
  }
  if (!status_) {
    kill(child_, SIGKILL);
    Reap(true);
  }
  close(socket_);
  close(output_);
  if (exited_ >= 0) close(exited_);
}

void Session::Send(const Message& message) {
  if (link_open_) vpc::tour::SendMessage(socket_, message);
}

std::span<pollfd> Session::WaitFds() {
  wait_fds_.clear();
  const auto add = [this](int fd) { wait_fds_.push_back({fd, POLLIN, 0}); };
  if (link_open_) add(socket_);
  if (output_open_) add(output_);
  add(bell_.fd());
  // The end counts only after the link and the output closed (Status).
  if (!status_ && exited_ >= 0 && !link_open_ && !output_open_) add(exited_);
  return wait_fds_;
}

bool Session::Ready(int fd) const {
  return std::any_of(wait_fds_.begin(), wait_fds_.end(),
                     [fd](const pollfd& waited) { return waited.fd == fd && waited.revents != 0; });
}

std::span<const Message> Session::TakeMessages() {
  taken_.clear();
  // The bell is cleared before the screen is read (TakeScreen), so a
  // present after this rings it again.
  if (Ready(bell_.fd())) bell_.Clear();
  if (Ready(socket_)) TakeLink();
  if (Ready(output_)) TakeOutput();
  // Taken once: the revents are the last wait's.
  for (pollfd& waited : wait_fds_) waited.revents = 0;
  return taken_;
}

void Session::TakeLink() {
  if (!link_open_) return;
  bool closed = false;
  while (const std::optional<Message> message = vpc::tour::ReceiveMessage(socket_, closed)) {
    taken_.push_back(*message);
  }
  link_open_ = !closed;
}

bool Session::TakeScreen(vpc::MachineState& state) {
  return vpc::tour::ReadScreen(*screen_.screen(), stamp_, state);
}

std::optional<int> Session::Status() {
  // The status counts once the link and the output are closed too, so
  // nothing the program sent is lost; until then nothing is asked (the
  // tour calls this at every present). Without a pidfd to wake the tour
  // when the child ends, its end is waited for here.
  if (link_open_ || output_open_) return std::nullopt;
  Reap(exited_ < 0);
  return status_;
}

// The program's console goes on to the tour's standard output; the last
// line is kept for the page of a program that stopped.
void Session::TakeOutput() {
  while (output_open_) {
    char buffer[4096];
    const ssize_t n = read(output_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      output_open_ = false;
      return;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t written = write(STDOUT_FILENO, buffer + done, static_cast<size_t>(n - done));
      if (written <= 0) break;
      done += written;
    }
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] == '\n') {
        if (!line_.empty()) last_line_ = line_;
        line_.clear();
      } else if (line_.size() < kLongestKeptLine) {
        line_.push_back(buffer[i]);
      }
    }
  }
}

void Session::Reap(bool wait) {
  if (status_) return;
  int status = 0;
  pid_t got = 0;
  while ((got = waitpid(child_, &status, wait ? 0 : WNOHANG)) < 0 && errno == EINTR) {
  }
  if (got != child_) return;
  status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

}  // namespace tour
