// SPDX-License-Identifier: MIT
#include "vpc/hosts/sdl/x_errors.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace vpc::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// The handler is the process's one; so are these. The name is copied into
// a fixed array: nothing here allocates or throws inside Xlib.
std::array<char, 64> g_program{};
bool g_verbose = false;
XErrorHandler g_previous = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code != BadWindow) {
    return g_previous != nullptr ? g_previous(display, error) : 0;
  }
  if (g_verbose) {
    std::array<char, 16> number{};
    std::snprintf(number.data(), number.size(), "%u", static_cast<unsigned>(error->request_code));
    std::array<char, 64> request{};
    XGetErrorDatabaseText(display, "XRequest", number.data(), number.data(), request.data(),
                          static_cast<int>(request.size()));
    std::fprintf(stderr,
                 "%s: the X server refused %s about window 0x%lx, which no longer exists "
                 "(BadWindow); carrying on\n",
                 g_program.data(), request.data(), error->resourceid);
  }
  return 0;
}

}  // namespace

void LetVanishedWindowsPass(std::string_view program_name, bool verbose) {
  const std::size_t length = std::min(program_name.size(), g_program.size() - 1);
  std::copy_n(program_name.begin(), length, g_program.begin());
  g_program[length] = '\0';
  g_verbose = verbose;
  // Before SDL's video starts: SDL keeps the handler it finds, hands it
  // every error past its own, and puts it back when its video ends, before
  // it closes the display, where the errors of the last requests (about
  // the window it just destroyed) come in.
  const XErrorHandler previous = XSetErrorHandler(OnXError);
  if (previous != OnXError) g_previous = previous;
}

#else

void LetVanishedWindowsPass(std::string_view, bool) {}

#endif

}  // namespace vpc::sdl
