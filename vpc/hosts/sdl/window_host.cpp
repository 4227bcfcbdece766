// The window host: the PC's screen in an SDL2 window at 4:3, its keyboard,
// its speaker and a real-time dot clock.
#include <SDL.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vpc/capture/picture.h"
#include "vpc/capture/screenshot.h"
#include "vpc/core/default_palette.h"
#include "vpc/core/exit_status.h"
#include "vpc/core/machine.h"
#include "vpc/hosts/host_factories.h"
#include "vpc/hosts/sdl/audio.h"
#include "vpc/hosts/sdl/keymap.h"
#include "vpc/hosts/sdl/screen.h"

namespace vpc {

namespace {

constexpr int kStartWidth = 960;
constexpr int kStartHeight = 720;
constexpr int kGraphicsWidth = 320;
constexpr int kGraphicsHeight = 200;
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
// The text cursor is on for 8 frames and off for 8, as on the VGA.
constexpr Dots kCursorPhase = 8 * kDotsPerFrame;
// Rows 13 and 14 of the 16-row character cell: the BIOS underline cursor.
constexpr int kCursorFirstRow = 13;
constexpr int kCursorRows = 2;

timespec MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

class WindowHost final : public Host {
 public:
  WindowHost(std::string_view program_name, Captures& captures)
      : program_name_(program_name), captures_(captures), start_(MonotonicNow()) {
    // Wake from timed sleeps as close to the asked moment as the kernel can.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  }
  ~WindowHost() override { Shutdown(); }
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  bool IsHeadless() const override { return false; }

  Dots Now() override {
    const timespec now = MonotonicNow();
    std::int64_t seconds = now.tv_sec - start_.tv_sec;
    std::int64_t nanos = now.tv_nsec - start_.tv_nsec;
    if (nanos < 0) {
      nanos += kNanosPerSecond;
      --seconds;
    }
    return static_cast<Dots>(seconds) * kDotsPerSecond +
           static_cast<Dots>(nanos) * kDotsPerSecond / kNanosPerSecond;
  }

  void SleepUntil(Dots t) override {
    // Long pauses (the speaker's Delay) are cut into frames so the window
    // keeps answering.
    for (Dots now = Now(); now < t; now = Now()) {
      SleepUntilMoment(screen_.IsOpen() ? std::min(t, now + kDotsPerFrame) : t);
      if (screen_.IsOpen()) TakeEvents();
    }
  }

  void PumpEvents() override {
    if (!EnsureWindow()) return;
    TakeEvents();
  }

  void WaitForInput(Dots until) override {
    if (!EnsureWindow()) return;
    if (TakeEvents()) return;
    while (!closed_) {
      const Dots now = Now();
      if (now >= until) return;
      Dots wake = until;
      if (CursorBlinks()) wake = std::min(wake, (now / kCursorPhase + 1) * kCursorPhase);
      int timeout = -1;  // no limit
      if (wake != kForever) {
        const Dots millis = (wake - now + kDotsPerMillisecond - 1) / kDotsPerMillisecond;
        timeout = static_cast<int>(std::min<Dots>(millis, INT_MAX));
      }
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, timeout) != 0) {
        bool input = HandleEvent(event);
        input = TakeEvents() || input;
        if (input) return;
      }
      if (CursorBlinks() && CursorVisible() != cursor_shown_) Redraw();
    }
  }

  void Present(const MachineState& state, std::uint64_t version) override {
    if (!EnsureWindow()) return;
    const bool changed = !has_picture_ || version != version_ || state.mode != mode_ ||
                         state.cursor_row != cursor_row_ || state.cursor_column != cursor_column_;
    if (changed) {
      TakePicture(state);
      version_ = version;
      Redraw();
    } else if (CursorBlinks() && CursorVisible() != cursor_shown_) {
      Redraw();
    }
  }

  void StartTone(unsigned hertz) override { speaker_.StartTone(hertz); }
  void StopTone() override { speaker_.StopTone(); }

  void SetCaption(std::string_view caption) override {
    caption_ = caption;
    screen_.SetTitle(Title());
  }

  void Shutdown() override {
    if (shut_down_) return;
    shut_down_ = true;
    speaker_.Close();
    screen_.Close();
    SDL_Quit();
  }

 private:
  std::string Title() const {
    return caption_.empty() ? program_name_ : program_name_ + " - " + caption_;
  }

  // Opens the window the first time the program needs the screen or the keys.
  bool EnsureWindow() {
    if (screen_.IsOpen()) return true;
    if (window_failed_ || shut_down_) return false;
    window_failed_ = true;
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail("cannot start the video");
    if (!screen_.Open(Title(), kStartWidth, kStartHeight)) return Fail("cannot open a window");
    window_failed_ = false;
    return true;
  }

  // Without a window the program could never be seen or stopped by a key.
  bool Fail(const char* what) {
    std::fprintf(stderr, "%s: %s: %s\n", program_name_.c_str(), what, SDL_GetError());
    Terminate(exit_status::kNoWindow);
  }

  void SleepUntilMoment(Dots t) {
    const Dots whole = t / kDotsPerSecond;
    const Dots rest = t % kDotsPerSecond;
    // Rounded up, so that Now() >= t on waking.
    const auto nanos = static_cast<std::int64_t>(
        (rest * static_cast<Dots>(kNanosPerSecond) + kDotsPerSecond - 1) / kDotsPerSecond);
    timespec target = start_;
    target.tv_sec += static_cast<time_t>(whole);
    target.tv_nsec += nanos;
    if (target.tv_nsec >= kNanosPerSecond) {
      target.tv_nsec -= kNanosPerSecond;
      ++target.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &target, nullptr) == EINTR) {
    }
  }

  // Takes every waiting event; true when a key or a close came in.
  bool TakeEvents() {
    bool input = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) input = HandleEvent(event) || input;
    return input;
  }

  bool HandleEvent(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        return Close();
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            return Close();
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            Redraw(true);
            return false;
          case SDL_WINDOWEVENT_EXPOSED:
            screen_.Refresh();
            return false;
          default:
            return false;
        }
      case SDL_KEYDOWN: {
        const SDL_Keysym& key = event.key.keysym;
        if (HandleHostKey(key, event.key.repeat != 0)) return false;
        return Deliver(keys_.KeyDown(key.scancode, key.mod));
      }
      case SDL_KEYUP:
        return Deliver(keys_.KeyUp(event.key.keysym.scancode));
      default:
        return false;
    }
  }

  bool Deliver(const std::optional<Keystroke>& key) {
    if (!key) return false;
    PressKey(*key);
    return true;
  }

  bool Close() {
    if (!closed_) RequestClose();
    closed_ = true;
    return true;
  }

  // The keys the host keeps for itself; they never reach the program.
  // The screenshot (Ctrl+F5) and the recording switch (Ctrl+Alt+F5) go here.
  bool HandleHostKey(const SDL_Keysym& key, bool repeat) {
    const bool alt = (key.mod & KMOD_ALT) != 0;
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    if (alt && !ctrl &&
        (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER)) {
      if (!repeat) ToggleFullscreen();
      return true;
    }
    if (ctrl && key.scancode == SDL_SCANCODE_F5) {
      if (!repeat) alt ? captures_.ToggleRecording() : Screenshot();
      return true;
    }
    return false;
  }

  // Ctrl+F5: the picture last shown (without the text cursor), at 1x and at
  // the size of the window's 4:3 picture.
  void Screenshot() {
    int width = 0;
    int height = 0;
    if (SDL_Window* window = SDL_GetKeyboardFocus()) SDL_GetWindowSize(window, &width, &height);
    const sdl::Rect area = sdl::FitFourThree(width, height);
    captures_.WriteScreenshot(pixels_, picture_w_, picture_h_, area.w, area.h);
  }

  void ToggleFullscreen() {
    screen_.ToggleFullscreen();
    Redraw(true);
  }

  void TakePicture(const MachineState& state) {
    if (state.mode == 0x13) {
      TakeGraphics(state);
    } else {
      const Picture picture = RenderPicture(state);
      picture_w_ = picture.width;
      picture_h_ = picture.height;
      pixels_.resize(static_cast<std::size_t>(picture_w_) * static_cast<std::size_t>(picture_h_));
      for (std::size_t i = 0; i < pixels_.size(); ++i) {
        const std::uint8_t* rgb = picture.rgb.data() + 3 * i;
        pixels_[i] = std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
      }
    }
    mode_ = state.mode;
    cursor_row_ = state.cursor_row;
    cursor_column_ = state.cursor_column;
    cursor_attribute_ = 0x07;
    if (CursorOnScreen()) {
      const auto cell = static_cast<std::size_t>(cursor_row_ * kTextColumns + cursor_column_);
      cursor_attribute_ = state.text[2 * cell + 1];
    }
    has_picture_ = true;
  }

  // Mode 13h at every retrace: straight through a colour table of the DAC,
  // the same colours as RenderPicture without its RGB picture in between.
  void TakeGraphics(const MachineState& state) {
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
      colours[i] = std::uint32_t{ExpandComponent(state.dac[3 * i])} << 16 |
                   std::uint32_t{ExpandComponent(state.dac[3 * i + 1])} << 8 |
                   ExpandComponent(state.dac[3 * i + 2]);
    }
    picture_w_ = kGraphicsWidth;
    picture_h_ = kGraphicsHeight;
    pixels_.resize(static_cast<std::size_t>(kGraphicsWidth * kGraphicsHeight));
    for (std::size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = colours[state.video[i]];
  }

  bool CursorOnScreen() const {
    return cursor_row_ >= 0 && cursor_row_ < kTextRows && cursor_column_ >= 0 &&
           cursor_column_ < kTextColumns;
  }
  bool CursorBlinks() const {
    return has_picture_ && mode_ == 0x03 && CursorOnScreen() && picture_w_ == kTextColumns * 8 &&
           picture_h_ == kTextRows * 16;
  }
  bool CursorVisible() { return (Now() / kCursorPhase) % 2 == 0; }

  // Draws the current picture, with the cursor when it is on. Only the rows
  // that differ from what the window shows are drawn again.
  void Redraw(bool whole = false) {
    if (!has_picture_) return screen_.Refresh();
    cursor_shown_ = CursorBlinks() && CursorVisible();
    frame_ = pixels_;
    if (cursor_shown_) DrawCursor(frame_);
    const auto width = static_cast<std::size_t>(picture_w_);
    int first = 0;
    int last = picture_h_ - 1;
    if (!whole && shown_.size() == frame_.size() && shown_w_ == picture_w_) {
      const auto row_differs = [&](int y) {
        const std::size_t start = static_cast<std::size_t>(y) * width;
        return std::memcmp(&shown_[start], &frame_[start], width * sizeof(std::uint32_t)) != 0;
      };
      while (first <= last && !row_differs(first)) ++first;
      while (last >= first && !row_differs(last)) --last;
    }
    shown_.swap(frame_);
    shown_w_ = picture_w_;
    if (first > last) return;
    screen_.Draw(shown_, picture_w_, picture_h_, first, last);
  }

  void DrawCursor(std::vector<std::uint32_t>& pixels) const {
    const auto& colours = TextColours();
    const auto index = static_cast<std::size_t>(cursor_attribute_ & 0x0F) * 3;
    const std::uint32_t colour = std::uint32_t{ExpandComponent(colours[index])} << 16 |
                                 std::uint32_t{ExpandComponent(colours[index + 1])} << 8 |
                                 ExpandComponent(colours[index + 2]);
    for (int row = 0; row < kCursorRows; ++row) {
      const int y = cursor_row_ * 16 + kCursorFirstRow + row;
      for (int x = cursor_column_ * 8; x < cursor_column_ * 8 + 8; ++x) {
        pixels[static_cast<std::size_t>(y * picture_w_ + x)] = colour;
      }
    }
  }

  std::string program_name_;
  Captures& captures_;
  std::string caption_;
  timespec start_;
  bool shut_down_ = false;
  bool window_failed_ = false;
  bool closed_ = false;

  sdl::WindowScreen screen_;

  // The picture last presented, as 0x00RRGGBB pixels.
  bool has_picture_ = false;
  std::uint64_t version_ = 0;
  std::uint8_t mode_ = 0x03;
  int picture_w_ = 0;
  int picture_h_ = 0;
  std::vector<std::uint32_t> pixels_;
  // The picture as the window shows it (with the cursor) and the next one.
  std::vector<std::uint32_t> shown_;
  std::vector<std::uint32_t> frame_;
  int shown_w_ = 0;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  std::uint8_t cursor_attribute_ = 0x07;
  bool cursor_shown_ = false;

  sdl::KeyTranslator keys_;
  sdl::Speaker speaker_;
};

}  // namespace

std::unique_ptr<Host> MakeWindowHost(std::string_view program_name, Captures& captures) {
  return std::make_unique<WindowHost>(program_name, captures);
}

}  // namespace vpc
