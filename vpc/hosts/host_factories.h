// SPDX-License-Identifier: MIT
// The hosts a program can run on. Each one implements vpc::Host; which one
// a run gets is the runner's choice at start-up.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "vpc/capture/screenshot.h"
#include "vpc/core/host.h"

namespace vpc {

// The headless host: a virtual clock that moves only when the program waits.
std::unique_ptr<Host> MakeHeadlessHost();

// What a run asks of the window beyond the defaults.
struct WindowOptions {
  // A wall-clock time for every retrace and every present, one line each.
  std::string stats_file;
  // Whole-number pixel sizes with black bars instead of the 4:3 fit.
  bool integer_scale = false;
  // Says on standard error what it found: no sound, the drawing path.
  bool verbose = false;
  // The window's size when it opens (0: 960 x 720), and full screen from
  // the start.
  int width = 0;
  int height = 0;
  bool fullscreen = false;
};

// The SDL2 window host. The window opens only when the program first needs
// the screen or the keyboard; its capture keys write through `captures`,
// which must outlive the host. It is loaded from its module beside the
// executable (kWindowModule); when that fails the program ends with status
// 1 and the reason, since nothing could be seen.
std::unique_ptr<Host> MakeWindowHost(std::string_view program_name, Captures& captures,
                                     const WindowOptions& options);

// The window host's module and the one function it exports. The module is
// never linked into a program: it drives the program's own machine through
// the symbols the program exports.
inline constexpr const char* kWindowModule = "scrollkit-window.so";
inline constexpr const char* kWindowEntry = "scrollkit_window_host";
using WindowHostEntry = void (*)(std::string_view program_name, Captures& captures,
                                 const WindowOptions& options, std::unique_ptr<Host>& host);

// The tour's host (tour/): the screen goes to the tour's window through the
// shared screen in memfd `screen_fd` and the eventfd `bell_fd`, keys and
// sound over `socket`. Null (with the reason on standard error) when the
// screen cannot be mapped.
std::unique_ptr<Host> MakeTourHost(Captures& captures, int socket, int screen_fd, int bell_fd);

}  // namespace vpc
