// SPDX-License-Identifier: MIT
// scrollkit-tour: the window of `scrollkit play`. scrollkit (which never
// links the window) starts it with the pack's folders and the programs to
// show:
//   scrollkit-tour --programs DIR --data DIR --art DIR --capture DIR
//                  [--menu] [--loop] [--frames N] [--font PATH]
//                  [--all-keys NAME]... [--show-request FILE]
//                  [--window WxH] [--fullscreen] -- NAME...
// --show-request names a runner request (EncodeRunnerConfig) whose show the
// programs are run with.
#include <signal.h>
#include <sys/signalfd.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "tools/tour/tour.h"
#include "vpc/base/exit_status.h"
#include "vpc/runner/runner_config.h"

namespace {

[[noreturn]] void Usage(const std::string& why) {
  std::cerr << "scrollkit-tour: " << why << " (it is started by `scrollkit play`)\n";
  std::exit(vpc::exit_status::kUsage);
}

vpc::ShowSubstitution ReadShowRequest(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string error = in ? "" : "cannot be read";
  std::optional<vpc::RunnerConfig> request;
  if (error.empty()) request = vpc::DecodeRunnerConfig(text.str(), error);
  if (!request) {
    std::cerr << "scrollkit-tour: the show's request " << path << ": " << error << "\n";
    std::exit(vpc::exit_status::kSoftware);
  }
  return request->show;
}

}  // namespace

int main(int argc, char** argv) {
  // scrollkit's own request is for this process; each program gets its own.
  unsetenv(vpc::kRunnerVariable);
  tour::TourOptions options;
  int i = 1;
  const auto value = [&](std::string_view option) -> std::string {
    if (i + 1 >= argc) Usage("missing the value of " + std::string(option));
    return argv[++i];
  };
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--programs") {
      options.programs = value(arg);
    } else if (arg == "--data") {
      options.data = value(arg);
    } else if (arg == "--art") {
      options.art = value(arg);
    } else if (arg == "--capture") {
      options.capture = value(arg);
    } else if (arg == "--font") {
      options.font = value(arg);
    } else if (arg == "--show-request") {
      options.show = ReadShowRequest(value(arg));
    } else if (arg == "--all-keys") {
      options.all_keys.push_back(value(arg));
    } else if (arg == "--menu") {
      options.menu = true;
    } else if (arg == "--loop") {
      options.loop = true;
    } else if (arg == "--fullscreen") {
      options.window.fullscreen = true;
    } else if (arg == "--window") {
      const std::string text = value(arg);
      const auto x = text.find('x');
      const auto number = [](std::string_view part, int& out) {
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), out);
        return error == std::errc{} && end == part.data() + part.size() && out > 0;
      };
      if (x == std::string::npos ||
          !number(std::string_view(text).substr(0, x), options.window.width) ||
          !number(std::string_view(text).substr(x + 1), options.window.height)) {
        Usage("--window needs WIDTHxHEIGHT, not " + text);
      }
    } else if (arg == "--frames") {
      const std::string text = value(arg);
      const auto result = std::from_chars(text.data(), text.data() + text.size(), options.frames);
      if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) {
        Usage("--frames needs a number, not " + text);
      }
    } else {
      Usage("unknown option " + std::string(arg));
    }
  }
  for (; i < argc; ++i) options.names.emplace_back(argv[i]);
  if (options.names.empty()) Usage("no program to show");
  if (options.programs.empty() || options.data.empty()) Usage("--programs and --data are needed");
  // SIGINT, SIGTERM and SIGHUP are read from a descriptor the tour waits on:
  // each closes the tour as its window's close does, its program is asked
  // to end (and stopped when it does not), and the tour then ends by the
  // same signal. A signal ignored by whoever started the tour stays so.
  sigset_t closing;
  sigemptyset(&closing);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
      sigaddset(&closing, signal_number);
    }
  }
  sigprocmask(SIG_BLOCK, &closing, nullptr);
  options.signals = signalfd(-1, &closing, SFD_CLOEXEC | SFD_NONBLOCK);
  int signal_number = 0;
  const int status = tour::RunTour(options, signal_number);
  if (signal_number != 0) {
    std::fflush(nullptr);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    sigprocmask(SIG_UNBLOCK, &closing, nullptr);
  }
  return status;
}
