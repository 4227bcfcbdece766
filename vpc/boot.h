// Start-up of a program process: reads the runner's request, picks the host,
// installs the recorders.
#pragma once

#include <memory>
#include <string_view>

#include "vpc/machine.h"

namespace vpc {

void Boot(int argc, char** argv);

// The SDL2 window host. The window opens only when the program first needs
// the screen or the keyboard.
std::unique_ptr<Host> MakeWindowHost(std::string_view program_name);
// The headless host: a virtual clock that moves only when the program waits.
std::unique_ptr<Host> MakeHeadlessHost();

}  // namespace vpc
