#include "vpc/hosts/sdl/tour_window.h"

#include <SDL.h>

#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "vpc/hosts/sdl/audio.h"
#include "vpc/hosts/sdl/keymap.h"
#include "vpc/hosts/sdl/screen.h"

namespace vpc::sdl {

namespace {

constexpr int kStartWidth = 960;
constexpr int kStartHeight = 720;

}  // namespace

struct TourWindow::Parts {
  bool video_started = false;
  Uint32 wake_event = 0;
  std::atomic<bool> wake_pending{false};
  WindowScreen screen;
  KeyTranslator keys;
  Speaker speaker{"scrollkit tour", false};
  std::vector<std::uint32_t> shown;
  int shown_w = 0;
  int shown_h = 0;
};

TourWindow::TourWindow() : parts_(std::make_unique<Parts>()) {}

TourWindow::~TourWindow() {
  parts_->speaker.Close();
  parts_->screen.Close();
  if (parts_->video_started) SDL_Quit();
}

bool TourWindow::Open(const std::string& title, std::string& error) {
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start the video: ") + SDL_GetError();
    return false;
  }
  parts_->video_started = true;
  parts_->wake_event = SDL_RegisterEvents(1);
  if (!parts_->screen.Open(title, kStartWidth, kStartHeight)) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  // The window system's own events tell the window's real size.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
}

void TourWindow::SetTitle(const std::string& title) {
  parts_->screen.SetTitle(title);
}

void TourWindow::Show(std::span<const std::uint32_t> pixels, int width, int height) {
  Parts& p = *parts_;
  const auto row = static_cast<std::size_t>(width);
  int first = 0;
  int last = height - 1;
  if (p.shown_w == width && p.shown_h == height && p.shown.size() == pixels.size()) {
    const auto differs = [&](int y) {
      const std::size_t start = static_cast<std::size_t>(y) * row;
      return std::memcmp(&p.shown[start], &pixels[start], row * sizeof(std::uint32_t)) != 0;
    };
    while (first <= last && !differs(first)) ++first;
    while (last >= first && !differs(last)) --last;
    if (first > last) return;
  }
  p.shown.assign(pixels.begin(), pixels.end());
  p.shown_w = width;
  p.shown_h = height;
  p.screen.Draw(p.shown, width, height, first, last);
}

TourEvent TourWindow::Wait(int timeout_ms) {
  Parts& p = *parts_;
  bool waited = false;
  for (;;) {
    SDL_Event event;
    // After one event that means nothing to the tour the rest are taken
    // without waiting again; the caller looks at its clock and comes back.
    const int got = waited ? SDL_PollEvent(&event) : SDL_WaitEventTimeout(&event, timeout_ms);
    if (got == 0) return {};
    waited = true;
    if (event.type == p.wake_event) {
      p.wake_pending.store(false);
      return {TourEvent::Kind::kWake};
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
        break;
      case SDL_KEYDOWN: {
        const SDL_Keysym& key = event.key.keysym;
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
          return {TourEvent::Kind::kKey, *stroke};
        }
        break;
      }
      case SDL_KEYUP:
        if (const std::optional<Keystroke> stroke = p.keys.KeyUp(event.key.keysym.scancode)) {
          return {TourEvent::Kind::kKey, *stroke};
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

void TourWindow::RedrawAll() {
  Parts& p = *parts_;
  if (p.shown_h > 0) p.screen.Draw(p.shown, p.shown_w, p.shown_h, 0, p.shown_h - 1);
}

void TourWindow::Wake() {
  Parts& p = *parts_;
  if (p.wake_event == 0 || p.wake_pending.exchange(true)) return;
  SDL_Event event{};
  event.type = p.wake_event;
  SDL_PushEvent(&event);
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
