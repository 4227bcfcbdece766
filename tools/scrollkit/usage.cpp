#include "tools/scrollkit/usage.h"

#include <CLI/CLI.hpp>
#include <iostream>

namespace scrollkit {

void UsageError(const std::string& command, const std::string& message) {
  std::cerr << "scrollkit: " << message << "\n"
            << "Run 'scrollkit " << command << " --help' for the options.\n";
  throw CLI::RuntimeError(kUsageStatus);
}

void ExitWith(int status) {
  throw CLI::RuntimeError(status);
}

std::string HostKeysHelp() {
  // Keys the programs never see: the keyboard BIOS delivers nothing for them.
  // Every host key the window handles is listed here.
  return "Keys of the window (not passed to the program):\n"
         "  Alt+Enter      fullscreen on and off\n"
         "  Ctrl+F5        screenshot: NAME-NNN.png at 1x and NAME-NNN-4x3.png as shown\n"
         "  Ctrl+Alt+F5    start or stop a GIF recording: NAME-NNN.gif\n"
         "  F12            the same (for X servers that take Ctrl+Alt+F5)\n"
         "  F11            whole-number pixel sizes with black bars, on and off\n"
         "Captures go into the current folder.\n"
         "Closing the window ends the program as a key press would (the editor as Escape).\n";
}

}  // namespace scrollkit
