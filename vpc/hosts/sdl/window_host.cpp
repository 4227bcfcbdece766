// SPDX-License-Identifier: MIT
// The window host: the PC's screen in an SDL2 window at 4:3, its keyboard,
// its speaker and a real-time dot clock.
#include <SDL.h>
#include <sys/prctl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vpc/base/exit_status.h"
#include "vpc/base/real_time_clock.h"
#include "vpc/base/screen_geometry.h"
#include "vpc/capture/picture.h"
#include "vpc/capture/screenshot.h"
#include "vpc/capture/text_cursor.h"
#include "vpc/core/machine.h"
#include "vpc/hosts/host_factories.h"
#include "vpc/hosts/sdl/audio.h"
#include "vpc/hosts/sdl/keymap.h"
#include "vpc/hosts/sdl/screen.h"
#include "vpc/hosts/sdl/stats_log.h"
#include "vpc/hosts/sdl/x_errors.h"

namespace vpc {

namespace {

constexpr int kStartWidth = 960;
constexpr int kStartHeight = 720;

class WindowHost final : public Host {
 public:
  WindowHost(std::string_view program_name, Captures& captures, const WindowOptions& options)
      : program_name_(program_name),
        captures_(captures),
        verbose_(options.verbose),
        start_width_(options.width > 0 && options.height > 0 ? options.width : kStartWidth),
        start_height_(options.width > 0 && options.height > 0 ? options.height : kStartHeight),
        start_fullscreen_(options.fullscreen),
        speaker_(program_name_, options.verbose) {
    // Wake from timed sleeps as close to the asked moment as the kernel can.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    screen_.SetIntegerScale(options.integer_scale);
    if (!options.stats_file.empty()) {
      std::string error;
      if (!stats_.Open(options.stats_file, error)) {
        std::fprintf(stderr, "%s: cannot write the stats file %s: %s\n", program_name_.c_str(),
                     options.stats_file.c_str(), error.c_str());
        std::exit(exit_status::kSoftware);
      }
      stats_file_ = options.stats_file;
      AddObserver(&stats_);
    }
  }
  ~WindowHost() override { Shutdown(); }
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  bool IsHeadless() const override { return false; }

  Dots Now() override { return clock_.Now(); }

  void SleepUntil(Dots t) override {
    // Long pauses (the speaker's Delay) are cut into frames so the window
    // keeps answering.
    for (Dots now = Now(); now < t; now = Now()) {
      clock_.SleepUntil(screen_.IsOpen() ? std::min(t, now + kDotsPerFrame) : t);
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
    stats_.Presented();
  }

  void ScreenWanted() override { EnsureWindow(); }

  void StartTone(unsigned hertz) override { speaker_.StartTone(hertz); }
  void StopTone() override { speaker_.StopTone(); }

  void SetCaption(std::string_view caption) override {
    caption_ = caption;
    screen_.SetTitle(Title());
  }

  // A program that ends by itself while the window is full screen (a demo
  // after its last frame, a run-time error) would take the screen away with
  // nothing said, or look hung: its last picture stays, with how it ended
  // over it, until a key, a click or the window's close. A program that a
  // typed key ended closes at once, as out of full screen.
  void Ended(int exit_code, std::string_view last_line) override {
    if (!screen_.IsOpen() || !screen_.Fullscreen() || closed_ || shut_down_) return;
    if (keys_typed_ && exit_code == exit_status::kOk) return;
    ShowEnding(exit_code, last_line);
    while (!closed_) {
      SDL_Event event;
      if (SDL_WaitEvent(&event) == 0) return;
      switch (event.type) {
        case SDL_QUIT:
          return;
        case SDL_KEYDOWN:
          // Shift, Ctrl, Alt and the like alone are not the key.
          if (event.key.keysym.scancode >= SDL_SCANCODE_LCTRL &&
              event.key.keysym.scancode <= SDL_SCANCODE_RGUI) {
            break;
          }
          return;
        case SDL_MOUSEBUTTONDOWN:
          return;
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_CLOSE) return;
          if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) screen_.CheckRealSize();
          if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
              event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            screen_.Draw(ending_, kEndingWidth, kEndingHeight, 0, kEndingHeight - 1);
          }
          break;
        case SDL_SYSWMEVENT:
          if (event.syswm.msg != nullptr && screen_.TakeSystemEvent(*event.syswm.msg)) {
            screen_.Draw(ending_, kEndingWidth, kEndingHeight, 0, kEndingHeight - 1);
          }
          break;
        default:
          break;
      }
    }
  }

  void Shutdown() override {
    if (shut_down_) return;
    shut_down_ = true;
    speaker_.Close();
    screen_.Close();
    SDL_Quit();
    std::string error;
    if (!stats_.Close(error)) {
      std::fprintf(stderr, "%s: cannot write the stats file %s: %s\n", program_name_.c_str(),
                   stats_file_.c_str(), error.c_str());
    }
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
    const char* asked_driver = SDL_getenv("SDL_VIDEODRIVER");
    const bool driver_asked = asked_driver != nullptr && *asked_driver != 0;
    if (!driver_asked && !HaveDisplay()) NoDisplay();
    // With no session bus, SDL's input-method and screensaver calls would
    // have D-Bus start one (dbus-launch) for a program that needs neither:
    // tens of milliseconds before the first picture. The screensaver is
    // still held off through the X server.
    if (SDL_getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
      setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    }
    sdl::LetVanishedWindowsPass(program_name_, verbose_);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail("cannot start the video");
    // SDL falls back to drivers that show nothing; only a user asks for them.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver_asked && driver != nullptr &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
      NoDisplay();
    }
    if (!screen_.Open(Title(), start_width_, start_height_)) return Fail("cannot open a window");
    if (start_fullscreen_) screen_.ToggleFullscreen();
    // The window system's own events tell the window's real size.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    if (verbose_) {
      std::fprintf(stderr, "%s: window on %s, drawn through the %s\n", program_name_.c_str(),
                   driver != nullptr ? driver : "?", screen_.PathName());
    }
    window_failed_ = false;
    return true;
  }

  static bool HaveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
      const char* value = SDL_getenv(name);
      if (value != nullptr && *value != 0) return true;
    }
    return false;
  }

  [[noreturn]] void NoDisplay() {
    std::fprintf(stderr,
                 "%s: no display to open the window on: neither DISPLAY (X11) nor "
                 "WAYLAND_DISPLAY is set. Run it from a desktop session, or without a window: "
                 "scrollkit run --headless %s (a demo also needs --frames N)\n",
                 program_name_.c_str(), program_name_.c_str());
    Terminate(exit_status::kNoWindow);
  }

  // Without a window the program could never be seen or stopped by a key.
  bool Fail(const char* what) {
    std::fprintf(stderr, "%s: %s: %s\n", program_name_.c_str(), what, SDL_GetError());
    Terminate(exit_status::kNoWindow);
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
            screen_.CheckRealSize();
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
      case SDL_SYSWMEVENT:
        if (event.syswm.msg != nullptr && screen_.TakeSystemEvent(*event.syswm.msg)) Redraw(true);
        return false;
      default:
        return false;
    }
  }

  bool Deliver(const std::optional<Keystroke>& key) {
    if (!key) return false;
    if (!key->is_break) keys_typed_ = true;
    PressKey(*key);
    return true;
  }

  bool Close() {
    if (!closed_) RequestClose();
    closed_ = true;
    return true;
  }

  // The keys the host keeps for itself; they never reach the program.
  // The screenshot (Ctrl+F5), the recording switch (Ctrl+Alt+F5, and F12,
  // which no X server takes) and whole-pixel scaling (F11) go here. The BIOS
  // keyboard delivers nothing for F11 and F12, so no program misses them.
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
    if (key.scancode == SDL_SCANCODE_F12) {
      if (!repeat) captures_.ToggleRecording();
      return true;
    }
    if (key.scancode == SDL_SCANCODE_F11) {
      if (!repeat) {
        screen_.SetIntegerScale(!screen_.IntegerScale());
        Redraw(true);
      }
      return true;
    }
    return false;
  }

  static constexpr int kEndingWidth = kTextColumns * 8;
  static constexpr int kEndingHeight = kTextRows * 16;

  // The last picture at 640 x 400 with a box of text over its middle: the
  // program's name and exit status, its last console line, and the way out.
  void ShowEnding(int exit_code, std::string_view last_line) {
    ending_.assign(static_cast<std::size_t>(kEndingWidth * kEndingHeight), 0);
    if (has_picture_ && picture_w_ > 0 && picture_h_ > 0) {
      for (int y = 0; y < kEndingHeight; ++y) {
        for (int x = 0; x < kEndingWidth; ++x) {
          const int from_x = x * picture_w_ / kEndingWidth;
          const int from_y = y * picture_h_ / kEndingHeight;
          ending_[static_cast<std::size_t>(y * kEndingWidth + x)] =
              pixels_[static_cast<std::size_t>(from_y * picture_w_ + from_x)];
        }
      }
    }
    const std::string status =
        program_name_ + " ended (exit status " + std::to_string(exit_code) + ")";
    std::vector<std::string> lines{status};
    if (!last_line.empty()) lines.emplace_back(last_line);
    lines.emplace_back("any key or a click closes the window");
    std::size_t width = 0;
    for (const std::string& line : lines) width = std::max(width, line.size());
    width = std::min<std::size_t>(width + 2, kTextColumns);
    MachineState text;
    text.mode = 0x03;
    text.text.fill(0);
    constexpr std::uint8_t kWhiteOnBlue = 0x1F;
    const int top = (kTextRows - static_cast<int>(lines.size()) - 2) / 2;
    const int left = (kTextColumns - static_cast<int>(width)) / 2;
    const int rows = static_cast<int>(lines.size()) + 2;
    for (int row = top; row < top + rows; ++row) {
      for (int column = left; column < left + static_cast<int>(width); ++column) {
        const auto cell = static_cast<std::size_t>(row * kTextColumns + column) * 2;
        text.text[cell] = ' ';
        text.text[cell + 1] = kWhiteOnBlue;
      }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      const int row = top + 1 + static_cast<int>(i);
      const int column = left + (static_cast<int>(width) - static_cast<int>(line.size())) / 2;
      for (std::size_t k = 0; k < line.size() && column + static_cast<int>(k) < kTextColumns; ++k) {
        const auto cell =
            static_cast<std::size_t>(row * kTextColumns + column + static_cast<int>(k)) * 2;
        text.text[cell] = static_cast<std::uint8_t>(line[k]);
      }
    }
    text.cursor_row = kTextRows;  // no cursor
    const Picture box = RenderPicture(text);
    if (box.width != kEndingWidth || box.height != kEndingHeight) return;
    for (int y = top * 16; y < (top + rows) * 16; ++y) {
      for (int x = left * 8; x < (left + static_cast<int>(width)) * 8; ++x) {
        const std::size_t at = static_cast<std::size_t>(y * kEndingWidth + x);
        const std::uint8_t* rgb = box.rgb.data() + 3 * at;
        ending_[at] = RgbPixel(rgb[0], rgb[1], rgb[2]);
      }
    }
    screen_.Draw(ending_, kEndingWidth, kEndingHeight, 0, kEndingHeight - 1);
  }

  // Ctrl+F5: the picture last shown (without the text cursor), at 1x and at
  // the size of the window's 4:3 picture.
  void Screenshot() {
    const sdl::Rect area = screen_.PictureArea();
    captures_.WriteScreenshot(pixels_, picture_w_, picture_h_, std::max(area.w, 1),
                              std::max(area.h, 1));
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
        pixels_[i] = RgbPixel(rgb[0], rgb[1], rgb[2]);
      }
    }
    text_taken_ = state.mode != 0x13;
    mode_ = state.mode;
    cursor_row_ = state.cursor_row;
    cursor_column_ = state.cursor_column;
    cursor_ = FindTextCursor(state);
    has_picture_ = true;
  }

  // Mode 13h at every retrace: straight through a colour table of the DAC,
  // the same colours as RenderPicture without its RGB picture in between.
  // Only the rows whose bytes differ from the last picture are converted
  // (all of them when the DAC or the mode changed); they are the band that
  // Redraw draws.
  void TakeGraphics(const MachineState& state) {
    constexpr auto kWidth = static_cast<std::size_t>(kGraphicsWidth);
    constexpr auto kPixels = kWidth * kGraphicsHeight;
    const bool same_colours =
        has_picture_ && mode_ == 0x13 && graphics_dac_ == state.dac && pixels_.size() == kPixels;
    if (!same_colours) {
      graphics_dac_ = state.dac;
      for (std::size_t i = 0; i < colours_.size(); ++i) {
        colours_[i] = DacPixel(state.dac, i);
      }
    }
    picture_w_ = kGraphicsWidth;
    picture_h_ = kGraphicsHeight;
    pixels_.resize(kPixels);
    const auto row_differs = [&](int y) {
      const std::size_t start = static_cast<std::size_t>(y) * kWidth;
      return std::memcmp(&graphics_video_[start], &state.video[start], kWidth) != 0;
    };
    int first = 0;
    int last = kGraphicsHeight - 1;
    if (same_colours) {
      while (first <= last && !row_differs(first)) ++first;
      while (last >= first && !row_differs(last)) --last;
    }
    const auto begin = static_cast<std::size_t>(std::max(first, 0)) * kWidth;
    const auto end = static_cast<std::size_t>(last + 1) * kWidth;
    for (std::size_t i = begin; i < end; ++i) pixels_[i] = colours_[state.video[i]];
    std::memcpy(graphics_video_.data() + begin, state.video.data() + begin, end - begin);
    band_first_ = std::min(band_first_, first);
    band_last_ = std::max(band_last_, last);
  }

  bool CursorBlinks() const {
    return has_picture_ && mode_ == 0x03 && cursor_.has_value() && picture_w_ == kTextColumns * 8 &&
           picture_h_ == kTextRows * 16;
  }
  bool CursorVisible() { return CursorPhaseOn(Now()); }

  // Draws the current picture, with the cursor when it is on. Only the rows
  // that differ from what the window shows are drawn again.
  void Redraw(bool whole = false) {
    if (!has_picture_) return screen_.Refresh();
    if (mode_ == 0x13) return RedrawGraphics(whole);
    if (!whole && !text_taken_ && shown_.size() == pixels_.size() && shown_w_ == picture_w_) {
      return RedrawCursor();
    }
    text_taken_ = false;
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

  // The text picture is what the window shows: only the cursor's two rows
  // change when it blinks.
  void RedrawCursor() {
    const bool visible = CursorBlinks() && CursorVisible();
    if (visible == cursor_shown_) return;
    cursor_shown_ = visible;
    if (!cursor_) return;
    const int first = cursor_->FirstPixelRow();
    const int last = cursor_->LastPixelRow();
    if (first < 0 || last >= picture_h_) return;
    const auto width = static_cast<std::size_t>(picture_w_);
    const auto begin = static_cast<std::size_t>(first) * width;
    const auto end = static_cast<std::size_t>(last + 1) * width;
    std::copy(pixels_.begin() + static_cast<std::ptrdiff_t>(begin),
              pixels_.begin() + static_cast<std::ptrdiff_t>(end),
              shown_.begin() + static_cast<std::ptrdiff_t>(begin));
    if (visible) DrawCursor(shown_);
    screen_.Draw(shown_, picture_w_, picture_h_, first, last);
  }

  // Graphics pictures have no cursor: the band that TakeGraphics converted
  // is what differs from the window.
  void RedrawGraphics(bool whole) {
    cursor_shown_ = false;
    shown_.clear();  // the text pictures' comparison starts afresh
    const int first = whole ? 0 : band_first_;
    const int last = whole ? picture_h_ - 1 : band_last_;
    band_first_ = INT_MAX;
    band_last_ = -1;
    if (first > last) return;
    screen_.Draw(pixels_, picture_w_, picture_h_, first, last);
  }

  void DrawCursor(std::vector<std::uint32_t>& pixels) const {
    if (cursor_) DrawTextCursor(*cursor_, TextCursorPixel(*cursor_), pixels);
  }

  std::string program_name_;
  Captures& captures_;
  std::string caption_;
  RealTimeClock clock_;
  bool verbose_ = false;
  int start_width_ = kStartWidth;
  int start_height_ = kStartHeight;
  bool start_fullscreen_ = false;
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
  // Mode 13h: the bytes and colours pixels_ was made from, and the rows
  // converted since the window last drew.
  std::array<std::uint8_t, kWindowBytes> graphics_video_{};
  std::array<std::uint8_t, kDacBytes> graphics_dac_{};
  std::array<std::uint32_t, 256> colours_{};
  int band_first_ = INT_MAX;
  int band_last_ = -1;
  // The picture as the window shows it (with the cursor) and the next one.
  std::vector<std::uint32_t> shown_;
  std::vector<std::uint32_t> frame_;
  int shown_w_ = 0;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  std::optional<TextCursor> cursor_;  // where the text cursor is, if anywhere
  bool cursor_shown_ = false;
  bool text_taken_ = false;  // a text picture was taken and not yet drawn

  sdl::KeyTranslator keys_;
  bool keys_typed_ = false;  // a key from the window reached the program
  // The last picture with how the program ended, while it is shown.
  std::vector<std::uint32_t> ending_;
  sdl::Speaker speaker_;
  sdl::StatsLog stats_;
  std::string stats_file_;
};

}  // namespace

// The module's entry (kWindowEntry), found by name when the module is loaded.
extern "C" void scrollkit_window_host(std::string_view program_name, Captures& captures,
                                      const WindowOptions& options, std::unique_ptr<Host>& host) {
  host = std::make_unique<WindowHost>(program_name, captures, options);
}

}  // namespace vpc
