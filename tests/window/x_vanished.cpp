// SPDX-License-Identifier: MIT
// x_vanished WINDOW: tells an X window where a drag is (XdndPosition, as a
// file manager does while a file is dragged over it) on behalf of a window
// of its own that it destroyed before: the answer goes to a window that no
// longer exists, and the X server refuses it with BadWindow.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: x_vanished WINDOW\n", stderr);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("x_vanished: cannot open the display\n", stderr);
    return 1;
  }
  const auto target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(display, gone);
  XSync(display, False);

  // A drag's position: the program answers the drag's source with its
  // status (XdndStatus), to the window the message names.
  XEvent position{};
  position.xclient.type = ClientMessage;
  position.xclient.window = target;
  position.xclient.message_type = XInternAtom(display, "XdndPosition", False);
  position.xclient.format = 32;
  position.xclient.data.l[0] = static_cast<long>(gone);
  position.xclient.data.l[2] = 10 << 16 | 10;
  position.xclient.data.l[3] = CurrentTime;
  position.xclient.data.l[4] = static_cast<long>(XInternAtom(display, "XdndActionCopy", False));
  const Status sent = XSendEvent(display, target, False, NoEventMask, &position);
  XSync(display, False);
  XCloseDisplay(display);
  return sent != 0 ? 0 : 1;
}
