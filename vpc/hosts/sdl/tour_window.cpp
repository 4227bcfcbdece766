// SPDX-License-Identifier: MIT
#include "vpc/hosts/sdl/tour_window.h"

#include <SDL.h>

#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "vpc/hosts/sdl/audio.h"
#include "vpc/hosts/sdl/keymap.h"
#include "vpc/hosts/sdl/screen.h"
#include "vpc/hosts/sdl/x_errors.h"

namespace vpc::sdl {

namespace {

constexpr int kStartWidth = 960;
constexpr int kStartHeight = 720;

// The next event SDL holds, with the window system's events pumped in
// when SDL's queue is empty. The X library reads events off the connection
// whenever it waits for a reply (every drawing does) and keeps them in a
// queue of its own, where a poll on the socket never sees them; a pump
// right before the wait moves them into SDL's queue. (SDL_PollEvent pumps
// only at the start of a batch: its "none" at the end of one says nothing
// of what the X library holds, and the menu would sleep on typed keys.)
bool TakeEvent(SDL_Event& event) {
  const auto take = [&] {
    return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
  };
  if (take()) return true;
  SDL_PumpEvents();
  return take();
}

// Shift, Ctrl and Alt of SDL's modifier state as TourEvent's bits.
std::uint8_t HeldModifiers(Uint16 mod) {
  std::uint8_t held = 0;
  if ((mod & KMOD_SHIFT) != 0) held |= TourEvent::kShift;
  if ((mod & KMOD_CTRL) != 0) held |= TourEvent::kCtrl;
  if ((mod & KMOD_ALT) != 0) held |= TourEvent::kAlt;
  return held;
}

// SDL's button number as TourEvent's bit; 0 for the others (side buttons).
std::uint8_t ButtonBit(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return TourEvent::kLeftButton;
    case SDL_BUTTON_RIGHT:
      return TourEvent::kRightButton;
    case SDL_BUTTON_MIDDLE:
      return TourEvent::kMiddleButton;
    default:
      return 0;
  }
}

TourEvent KeyEvent(const Keystroke& stroke, Uint16 mod) {
  TourEvent event{TourEvent::Kind::kKey, stroke};
  event.modifiers = HeldModifiers(mod);
  return event;
}

}  // namespace

struct TourWindow::Parts {
  bool video_started = false;
  int connection = -1;  // the X server's socket; -1: not known
  WindowScreen screen;
  KeyTranslator keys;
  Speaker speaker{"scrollkit tour", false};
  const std::vector<std::uint32_t>* shown = nullptr;  // the caller's
  std::vector<pollfd> wait_for;                       // kept: the tour waits at every present
  int shown_w = 0;
  int shown_h = 0;
  std::uint8_t buttons = 0;  // the pointer's buttons held, as TourEvent's bits
  // Shift, Ctrl and Alt as the last key event left them: SDL's own state
  // is already past the events still queued.
  std::uint8_t modifiers = 0;
};

TourWindow::TourWindow() : parts_(std::make_unique<Parts>()) {}

TourWindow::~TourWindow() {
  parts_->speaker.Close();
  parts_->screen.Close();
  if (parts_->video_started) SDL_Quit();
}

namespace {

// What the window host says when it finds no display, for the tour.
constexpr const char* kNoDisplay =
    "no display to open the window on: neither DISPLAY (X11) nor WAYLAND_DISPLAY is set. Run it "
    "from a desktop session, or without a window: scrollkit play --headless --frames N";

bool HaveDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = SDL_getenv(name);
    if (value != nullptr && *value != 0) return true;
  }
  return false;
}

}  // namespace

bool TourWindow::Open(const std::string& title, std::string& error, const TourWindowShape& shape) {
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  const char* asked_driver = SDL_getenv("SDL_VIDEODRIVER");
  const bool driver_asked = asked_driver != nullptr && *asked_driver != 0;
  if (!driver_asked && !HaveDisplay()) {
    error = kNoDisplay;
    return false;
  }
  LetVanishedWindowsPass("scrollkit tour", false);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start the video: ") + SDL_GetError();
    return false;
  }
  parts_->video_started = true;
  // SDL falls back to drivers that show nothing (a display that is named but
  // not there); only a user asks for them.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver_asked && driver != nullptr &&
      (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
    error = kNoDisplay;
    return false;
  }
  if (!parts_->screen.Open(title, shape.width > 0 ? shape.width : kStartWidth,
                           shape.height > 0 ? shape.height : kStartHeight)) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  if (shape.fullscreen) parts_->screen.ToggleFullscreen();
  // The window system's own events tell the window's real size.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(parts_->screen.Handle(), &info) == SDL_TRUE &&
      info.subsystem == SDL_SYSWM_X11) {
    parts_->connection = ConnectionNumber(info.info.x11.display);
  }
#endif
  return true;
}

void TourWindow::SetTitle(const std::string& title) {
  parts_->screen.SetTitle(title);
}

void TourWindow::Show(const std::vector<std::uint32_t>& pixels, int width, int height, int first,
                      int last) {
  Parts& p = *parts_;
  if (p.shown != &pixels || p.shown_w != width || p.shown_h != height) {
    first = 0;
    last = height - 1;
  } else {
    first = std::max(first, 0);
    last = std::min(last, height - 1);
    if (first > last) return;
  }
  p.shown = &pixels;
  p.shown_w = width;
  p.shown_h = height;
  p.screen.Draw(pixels, width, height, first, last);
}

// Waits until one of `fds` or the window system's connection can be read,
// or timeout_ms passed; true when one of `fds` can.
bool TourWindow::WaitForInput(int timeout_ms, std::span<pollfd> fds) {
  std::vector<pollfd>& wait_for = parts_->wait_for;
  wait_for.assign(fds.begin(), fds.end());
  const int connection = parts_->connection;
  // Without the connection (another window system) SDL is asked again
  // every few milliseconds.
  constexpr int kAskAgainMs = 4;
  if (connection >= 0) {
    wait_for.push_back({connection, POLLIN, 0});
  } else if (timeout_ms < 0 || timeout_ms > kAskAgainMs) {
    timeout_ms = kAskAgainMs;
  }
  while (poll(wait_for.data(), wait_for.size(), timeout_ms) < 0 && errno == EINTR) {
  }
  bool ready = false;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    fds[i].revents = wait_for[i].revents;
    ready = ready || fds[i].revents != 0;
  }
  return ready;
}

TourEvent TourWindow::Wait(int timeout_ms, std::span<pollfd> fds) {
  Parts& p = *parts_;
  bool waited = false;
  for (;;) {
    SDL_Event event;
    // After one wait the caller looks at its clock and its descriptors and
    // comes back.
    if (!TakeEvent(event)) {
      if (waited) return {};
      waited = true;
      if (WaitForInput(timeout_ms, fds)) return {TourEvent::Kind::kReady};
      continue;
    }
    switch (event.type) {
      case SDL_QUIT:
        return {TourEvent::Kind::kClose};
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return {TourEvent::Kind::kClose};
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          p.screen.CheckRealSize();
          RedrawAll();
        }
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) p.screen.Refresh();
        // The keys held when the window gets the keyboard.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          p.modifiers = HeldModifiers(static_cast<Uint16>(SDL_GetModState()));
        }
        // The pointer left the window: it is outside the picture now.
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) return PointerEvent(-1, -1, 0, false);
        break;
      case SDL_MOUSEMOTION:
        // A hidden pointer (full screen) shows again once it is moved.
        if (SDL_ShowCursor(SDL_QUERY) == SDL_DISABLE) SDL_ShowCursor(SDL_ENABLE);
        return PointerEvent(event.motion.x, event.motion.y, 0, true);
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const std::uint8_t bit = ButtonBit(event.button.button);
        if (bit == 0) break;
        p.buttons = static_cast<std::uint8_t>(event.type == SDL_MOUSEBUTTONDOWN ? p.buttons | bit
                                                                                : p.buttons & ~bit);
        return PointerEvent(event.button.x, event.button.y, 0, true);
      }
      case SDL_MOUSEWHEEL: {
        const int steps =
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (steps == 0) break;
        return PointerEvent(event.wheel.mouseX, event.wheel.mouseY, steps, true);
      }
      case SDL_KEYDOWN: {
        const SDL_Keysym& key = event.key.keysym;
        p.modifiers = HeldModifiers(key.mod);
        const bool repeat = event.key.repeat != 0;
        const bool alt = (key.mod & KMOD_ALT) != 0;
        const bool ctrl = (key.mod & KMOD_CTRL) != 0;
        // The window's own keys, as in a program's window.
        if (alt && !ctrl &&
            (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER)) {
          if (!repeat) {
            p.screen.ToggleFullscreen();
            RedrawAll();
          }
          break;
        }
        if (ctrl && key.scancode == SDL_SCANCODE_F5) {
          if (repeat) break;
          return {alt ? TourEvent::Kind::kToggleRecording : TourEvent::Kind::kScreenshot};
        }
        // F11 and F12, which the BIOS keyboard never delivers: whole-pixel
        // scaling and the recording switch, as in a program's window.
        if (key.scancode == SDL_SCANCODE_F12) {
          if (repeat) break;
          return {TourEvent::Kind::kToggleRecording};
        }
        if (key.scancode == SDL_SCANCODE_F11) {
          if (!repeat) {
            p.screen.SetIntegerScale(!p.screen.IntegerScale());
            RedrawAll();
          }
          break;
        }
        if (const std::optional<Keystroke> stroke = p.keys.KeyDown(key.scancode, key.mod)) {
          return KeyEvent(*stroke, key.mod);
        }
        break;
      }
      case SDL_KEYUP:
        p.modifiers = HeldModifiers(event.key.keysym.mod);
        if (const std::optional<Keystroke> stroke = p.keys.KeyUp(event.key.keysym.scancode)) {
          return KeyEvent(*stroke, event.key.keysym.mod);
        }
        break;
      case SDL_SYSWMEVENT:
        if (event.syswm.msg != nullptr && p.screen.TakeSystemEvent(*event.syswm.msg)) RedrawAll();
        break;
      default:
        break;
    }
  }
}

TourEvent TourWindow::PointerEvent(int x, int y, int wheel, bool inside) const {
  const Parts& p = *parts_;
  TourEvent event{TourEvent::Kind::kPointer};
  event.x = -1;
  event.y = -1;
  if (inside) p.screen.PicturePoint(x, y, p.shown_w, p.shown_h, event.x, event.y);
  event.buttons = p.buttons;
  event.wheel = wheel;
  event.modifiers = p.modifiers;
  return event;
}

void TourWindow::RedrawAll() {
  Parts& p = *parts_;
  if (p.shown != nullptr && p.shown_h > 0) {
    p.screen.Draw(*p.shown, p.shown_w, p.shown_h, 0, p.shown_h - 1);
  }
}

void TourWindow::StartTone(unsigned hertz) {
  parts_->speaker.StartTone(hertz);
}

void TourWindow::StopTone() {
  parts_->speaker.StopTone();
}

void TourWindow::PictureArea(int& width, int& height) const {
  const Rect area = parts_->screen.PictureArea();
  width = std::max(area.w, 1);
  height = std::max(area.h, 1);
}

}  // namespace vpc::sdl
