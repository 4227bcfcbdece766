// SPDX-License-Identifier: MIT
// The entry point of every program in a page: the browser host, the capture
// keys, then the program, ending with exit code 0 when it returns. The page
// passes the program's name as argv[0] and its arguments after it.
#include <sys/stat.h>

#include <string>

#include "vpc/capture/screenshot.h"
#include "vpc/core/machine.h"
#include "vpc/hosts/web/browser_host.h"
#include "vpc/hosts/web/browser_show.h"
#include "vpc/pc.h"

void RunProgram();

namespace {

constexpr std::string_view kCaptureFolder = "/captures";

std::string ProgramName(const char* path) {
  std::string name = path != nullptr ? path : "scrollkit";
  if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
    name.erase(0, slash + 1);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  // Emscripten starts a process with the umask 0777, which would make every
  // new file (a screenshot, a recording) unreadable: the usual 022 instead.
  umask(022);
  vpc::SetCommandLine(argc, argv);
  const std::string program = ProgramName(argv[0]);
  // They live for the whole run: the machine holds plain pointers to them.
  static vpc::Captures captures(program, std::string(kCaptureFolder));
  static const auto host = vpc::MakeBrowserHost(program, captures, kCaptureFolder);
  vpc::InstallHost(host.get());
  // A show's page: its text and files in place of the program's own.
  vpc::TakeShowFromPage();
  RunProgram();
  pc::Halt(0);
}
