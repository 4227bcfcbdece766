// SPDX-License-Identifier: MIT
#include "vpc/runner/boot.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "vpc/base/exit_status.h"
#include "vpc/base/signal_temporaries.h"
#include "vpc/capture/recorders.h"
#include "vpc/capture/screenshot.h"
#include "vpc/core/file_fault.h"
#include "vpc/core/machine.h"
#include "vpc/core/show.h"
#include "vpc/hosts/host_factories.h"
#include "vpc/runner/runner_config.h"

namespace vpc {

namespace {

// What the machine is given at start-up. It lives for the whole process:
// the machine holds plain pointers into it.
struct BootedParts {
  // Members are destroyed in reverse order, so the host, built with a reference to the captures,
  // goes before them.
  std::unique_ptr<Captures> captures;
  std::unique_ptr<Host> host;
  std::vector<std::unique_ptr<Observer>> recorders;
};

BootedParts& TheBootedParts() {
  static BootedParts parts;
  return parts;
}

[[noreturn]] void BadRequest(const std::string& why) {
  std::fprintf(stderr, "scrollkit: bad runner request: %s\n", why.c_str());
  std::exit(exit_status::kUsage);
}

std::string ProgramName(const char* path) {
  std::string name = path != nullptr ? path : "scrollkit";
  // "/opt/kit/glyedit" becomes "glyedit"; a path without a slash is kept whole.
  if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
    name.erase(0, slash + 1);
  return name;
}

// A font name given with its extension: the editor adds ".GLY" itself, so
// it would look for FONT000.GLY.GLY. Said before the help screen.
void HintAtCommandLine(const std::string& program, int argc, char** argv) {
  // Only prints advice: the arguments stay as they are and start-up goes on.
  if (program != "glyedit" || argc < 2) return;
  const std::string name = argv[1];
  if (name.size() < 4) return;
  std::string ending = name.substr(name.size() - 4);
  // The cast matters because toupper is undefined for negative char values. Only this copy is
  // uppercased, so "font000.gly" matches while the message keeps the name as typed.
  for (char& ch : ending) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (ending != ".GLY" && ending != ".PAL") return;
  const std::string stem = name.substr(0, name.size() - 4);
  std::fprintf(stderr,
               "glyedit: give the font's name without its extension: 'glyedit %s' edits %s.GLY "
               "with %s.PAL; 'glyedit %s' looks for %s.GLY\n",
               stem.c_str(), stem.c_str(), stem.c_str(), name.c_str(), name.c_str());
}

}  // namespace

void Boot(int argc, char** argv) {
  SetCommandLine(argc, argv);
  RunnerConfig config;
  std::string error;
  if (const std::optional<std::string> request = TakeRunnerRequest(error); request) {
    std::optional<RunnerConfig> decoded = DecodeRunnerConfig(*request, error);
    if (!decoded) BadRequest(error);
    config = std::move(*decoded);
  } else if (!error.empty()) {
    BadRequest(error);
  }
  if (!config.file_fault.empty()) {
    const std::optional<FileFault> fault = ParseFileFault(config.file_fault);
    if (!fault) BadRequest("bad file fault " + config.file_fault);
    SetFileFault(*fault);
  }
  BootedParts& parts = TheBootedParts();
  const std::string program = ProgramName(argv[0]);
  parts.captures = std::make_unique<Captures>(program, config.capture_dir);
  WindowOptions window;
  window.stats_file = config.stats_file;
  window.integer_scale = config.integer_scale;
  window.verbose = config.verbose;
  window.width = config.window_width;
  window.height = config.window_height;
  window.fullscreen = config.fullscreen;
  if (config.headless) {
    parts.host = MakeHeadlessHost();
  } else if (config.tour_socket >= 0) {
    parts.host =
        MakeTourHost(*parts.captures, config.tour_socket, config.tour_screen, config.tour_bell);
    if (!parts.host) std::exit(exit_status::kNoWindow);
  } else {
    parts.host = MakeWindowHost(program, *parts.captures, window);
  }
  InstallHost(parts.host.get());
  // An interrupted program leaves no temporary of a recording, a dump or a
  // file it was writing. The window's SDL turns SIGINT and SIGTERM into a
  // close of the window, after which the program ends and its recordings
  // are finished as at any other end; only SIGHUP is left to the handler.
  static constexpr int kHangUp[] = {SIGHUP};
  RemoveTemporariesOnSignals(config.headless || config.tour_socket >= 0
                                 ? InterruptingSignals()
                                 : std::span<const int>(kHangUp));
  parts.recorders = MakeRecorders(config.recording);
  for (const auto& recorder : parts.recorders) AddObserver(recorder.get());
  SetKeyScript(config.keys);
  SetSpaceAtRetrace(config.frames);
  SetKeyReportFile(config.key_report);
  SetMissingFileHint(config.missing_file_hint);
  HintAtCommandLine(program, argc, argv);
  SetShow(std::move(config.show));
}

}  // namespace vpc
