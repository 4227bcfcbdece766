/*
 * Boot sets up a program process from the request in one environment variable: it decodes the
 * request, or keeps the default settings when there is none. It then installs a headless or window
 * host, adds the recorders as observers, and passes on the key script, the frame count, the key
 * report file and the capture folder. A request that cannot be used ends the process with status
 * 64 before a host is made.
 */
#include "vpc/boot.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "vpc/file_fault.h"
#include "vpc/recorders.h"
#include "vpc/runner_config.h"
#include "vpc/screenshot.h"

namespace vpc {

namespace {

// Live for the whole process; the machine holds plain pointers to them.
std::unique_ptr<Host>& TheHost() {
  static std::unique_ptr<Host> host;
  return host;
}
std::vector<std::unique_ptr<Observer>>& TheRecorders() {
  static std::vector<std::unique_ptr<Observer>> recorders;
  return recorders;
}

[[noreturn]] void BadRequest(const std::string& why) {
  std::fprintf(stderr, "scrollkit: bad runner request: %s\n", why.c_str());
  std::exit(64);
}

std::string ProgramName(const char* path) {
  std::string name = path != nullptr ? path : "scrollkit";
  if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
    name.erase(0, slash + 1);
  return name;
}

}  // namespace

void Boot(int argc, char** argv) {
  SetCommandLine(argc, argv);
  RunnerConfig config;
  if (const char* request = std::getenv(kRunnerVariable); request != nullptr) {
    std::string error;
    std::optional<RunnerConfig> decoded = DecodeRunnerConfig(request, error);
    if (!decoded) BadRequest(error);
    config = std::move(*decoded);
    // Programs that this process starts inherit its environment and would otherwise take the
    // request for their own.
    unsetenv(kRunnerVariable);
  }
  if (!config.file_fault.empty()) {
    const std::optional<FileFault> fault = ParseFileFault(config.file_fault);
    if (!fault) BadRequest("bad file fault " + config.file_fault);
    // Set before MakeRecorders, which can already open files.
    SetFileFault(*fault);
  }
  TheHost() = config.headless ? MakeHeadlessHost() : MakeWindowHost(ProgramName(argv[0]));
  InstallHost(TheHost().get());
  TheRecorders() = MakeRecorders(config);
  for (const auto& recorder : TheRecorders()) AddObserver(recorder.get());
  SetKeyScript(config.keys);
  SetSpaceAtRetrace(config.frames);
  SetKeyReportFile(config.key_report);
  SetCaptureFolder(config.capture_dir);
}

}  // namespace vpc
