// SPDX-License-Identifier: MIT
// The X server refuses a request about a window that no longer exists with
// BadWindow, and Xlib's own handler of that ends the program. SDL answers
// other clients' windows (a drag's position, a paste's request), and such
// a window can vanish before the answer reaches it: that must not end a
// program.
#pragma once

#include <string_view>

namespace vpc::sdl {

// Lets every BadWindow pass: said on standard error as "NAME: ..." only when
// `verbose`. Any other error goes to the handler that was there before
// (SDL's, which hands it to Xlib's). Call it once SDL's video has started
// (SDL puts its own handler in place then); it does nothing for other
// window systems than X.
void LetVanishedWindowsPass(std::string_view program_name, bool verbose);

}  // namespace vpc::sdl
