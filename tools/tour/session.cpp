#include "tools/tour/session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "vpc/core/exit_status.h"

namespace tour {

namespace {

using vpc::tour::Message;
using vpc::tour::MessageKind;

void KeepAcrossExec(int fd) {
  fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) & ~FD_CLOEXEC);
}

[[noreturn]] void StartChild(const SessionRequest& request, const std::string& runner, int output,
                             std::vector<char*>& argv) {
  signal(SIGPIPE, SIG_DFL);
  if (chdir(request.folder.c_str()) != 0) {
    std::fprintf(stderr, "scrollkit: cannot enter %s: %s\n", request.folder.c_str(),
                 std::strerror(errno));
    _exit(vpc::exit_status::kCannotExecute);
  }
  KeepAcrossExec(request.config.tour_socket);
  KeepAcrossExec(request.config.tour_screen);
  dup2(output, STDOUT_FILENO);
  setenv(vpc::kRunnerVariable, runner.c_str(), 1);
  execv(request.executable.c_str(), argv.data());
  std::fprintf(stderr, "scrollkit: cannot start %s: %s\n", request.executable.c_str(),
               std::strerror(errno));
  _exit(vpc::exit_status::kCannotExecute);
}

}  // namespace

std::unique_ptr<Session> Session::Start(SessionRequest request, std::function<void()> wake,
                                        std::string& error) {
  std::unique_ptr<Session> session(new Session());
  session->name_ = request.name;
  session->wake_ = std::move(wake);
  session->screen_ = vpc::tour::ScreenMapping::Create();
  if (session->screen_.screen() == nullptr) {
    error = std::string("cannot make the shared screen: ") + std::strerror(errno);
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
  const std::string runner = vpc::EncodeRunnerConfig(request.config);
  std::string program = request.executable.string();
  std::vector<std::string> args = request.args;
  std::vector<char*> argv{program.data()};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) StartChild(request, runner, output[1], argv);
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
  session->watcher_ = std::thread([raw = session.get()] { raw->Watch(); });
  return session;
}

Session::~Session() {
  Send(Message{.kind = MessageKind::kClose});
  // A program that does not end when asked is stopped.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!Status() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!Status()) kill(child_, SIGKILL);
  if (watcher_.joinable()) watcher_.join();
  close(socket_);
  close(output_);
}

void Session::Send(const Message& message) {
  if (socket_ >= 0) vpc::tour::SendMessage(socket_, message);
}

std::vector<Message> Session::TakeMessages() {
  std::lock_guard lock(mutex_);
  std::vector<Message> taken;
  taken.swap(inbox_);
  return taken;
}

bool Session::TakeScreen(vpc::MachineState& state) {
  return vpc::tour::ReadScreen(*screen_.screen(), stamp_, state);
}

std::optional<int> Session::Status() {
  std::lock_guard lock(mutex_);
  return status_;
}

std::string Session::LastLine() {
  std::lock_guard lock(mutex_);
  return line_.empty() ? last_line_ : line_;
}

// The session's own thread: takes the program's messages and output as they
// come, wakes the tour, and reaps the program once both have ended.
void Session::Watch() {
  bool link_open = true;
  bool output_open = true;
  while (link_open || output_open) {
    pollfd fds[2] = {{link_open ? socket_ : -1, POLLIN, 0},
                     {output_open ? output_ : -1, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents != 0) {
      bool closed = false;
      std::vector<Message> got;
      while (const std::optional<Message> message = vpc::tour::ReceiveMessage(socket_, closed)) {
        got.push_back(*message);
      }
      link_open = !closed;
      std::lock_guard lock(mutex_);
      inbox_.insert(inbox_.end(), got.begin(), got.end());
    }
    if (fds[1].revents != 0) {
      char buffer[4096];
      const ssize_t n = read(output_, buffer, sizeof buffer);
      if (n <= 0) {
        output_open = n < 0 && errno == EINTR;
      } else {
        // The program's console goes on to the tour's standard output.
        for (ssize_t done = 0; done < n;) {
          const ssize_t written =
              write(STDOUT_FILENO, buffer + done, static_cast<size_t>(n - done));
          if (written <= 0) break;
          done += written;
        }
        std::lock_guard lock(mutex_);
        for (ssize_t i = 0; i < n; ++i) {
          if (buffer[i] == '\n') {
            if (!line_.empty()) last_line_ = line_;
            line_.clear();
          } else {
            line_.push_back(buffer[i]);
          }
        }
      }
    }
    wake_();
  }
  int status = 0;
  while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  {
    std::lock_guard lock(mutex_);
    status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  }
  wake_();
}

}  // namespace tour
