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
// (Xlib's, which ends the program). Call it before SDL's video starts
// (SDL then keeps it beneath its own); other window systems than X never
// call it.
void LetVanishedWindowsPass(std::string_view program_name, bool verbose);

}  // namespace vpc::sdl
