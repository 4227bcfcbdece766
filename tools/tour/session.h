// One program run in the tour: its own process, started with the tour's host
// in its runner request, and the tour's ends of the link (the shared screen,
// the socket, the program's standard output).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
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
  // Starts the program; `wake` is called (from the session's own thread)
  // whenever it sent something or ended. Null with the reason when it cannot
  // start.
  static std::unique_ptr<Session> Start(SessionRequest request, std::function<void()> wake,
                                        std::string& error);
  // A program still running is asked to close, as its window would be.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const std::string& name() const { return name_; }
  void Send(const vpc::tour::Message& message);
  // The messages that came in since the last call.
  std::vector<vpc::tour::Message> TakeMessages();
  // The newest screen, when one was presented since the last call.
  bool TakeScreen(vpc::MachineState& state);
  bool HasPresented() const { return stamp_.presents != 0; }
  // The exit status once the program ended and its link closed.
  std::optional<int> Status();
  // The last line the program wrote on its standard output.
  std::string LastLine();

 private:
  Session() = default;
  void Watch();

  std::string name_;
  pid_t child_ = -1;
  int socket_ = -1;
  int output_ = -1;
  vpc::tour::ScreenMapping screen_;
  vpc::tour::ScreenStamp stamp_;
  std::function<void()> wake_;
  std::mutex mutex_;
  std::vector<vpc::tour::Message> inbox_;
  std::string last_line_;
  std::string line_;
  std::optional<int> status_;
  std::thread watcher_;
};

}  // namespace tour
