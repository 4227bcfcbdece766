// SPDX-License-Identifier: MIT
// The browser host. The program runs inside the page's one thread; every
// wait gives the page back its turn through ASYNCIFY (an async wait that a
// key event cuts short), so the page keeps drawing and taking events.
//
// Time: the real clock accumulates performance.now() steps from the moment
// the page was started (the "click or tap to start" cover), each step capped
// to a few frames, so a hidden tab neither runs the clock away nor makes the
// program catch up on hundreds of frames when it comes back. The program's
// own clock moves as the headless one does, to the exact time each wait asks
// for, but never past the real clock: a wait for a time still ahead returns
// the page its turn until the next animation frame, and every retrace that
// is due by then runs in that one turn. So the program wakes only with the
// display, at whatever rate it refreshes, and keeps 70.086 retraces a second.
// The page's test switch (?frames=N) leaves out the real clock: the same
// retraces as `scrollkit run --headless --frames N`, and the same stop with
// status 124 at a keyboard read that finds no key.
#include "vpc/hosts/web/browser_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "vpc/base/screen_geometry.h"
#include "vpc/capture/picture.h"
#include "vpc/capture/text_cursor.h"
#include "vpc/core/default_palette.h"
#include "vpc/core/machine.h"
#include "vpc/hosts/web/browser_keys.h"

// ---- The page's side: Module.page, the contract of web/site/page_contract.js,
// one call to each of its entries (the show's: browser_show.cpp).
// clang-format off
// The browser's own clock, no entry of the page.
EM_JS(double, web_now, (), { return performance.now(); });
// started
EM_JS(int, web_started, (), { return Module.page.started ? 1 : 0; });
// testFrames
EM_JS(double, web_test_frames, (), { return Module.page.testFrames || 0; });
// memory
EM_JS(void, web_attach, (), { Module.page.memory = () => HEAPU8; });
// show(): the page reads the picture out of the program's memory when it draws.
EM_JS(void, web_show, (const void* pixels, int width, int height, double clock_ms), {
  Module.page.show(pixels, width, height, clock_ms);
});
// retraces
EM_JS(void, web_retrace, (double n), { Module.page.retraces = n; });
// tone()
EM_JS(void, web_tone, (int hertz), { Module.page.tone(hertz); });
// caption()
EM_JS(void, web_caption, (const char* text), { Module.page.caption(UTF8ToString(text)); });
// keys: the front event's code into `code`, its flags (KeyFlag) returned; -1: none.
EM_JS(int, web_next_key, (char* code, int size), {
  const event = Module.page.keys.shift();
  if (!event) return -1;
  stringToUTF8(event.code, code, size);
  return event.flags;
});
// canvasSize()
EM_JS(int, web_canvas_width, (), { return Module.page.canvasSize()[0]; });
EM_JS(int, web_canvas_height, (), { return Module.page.canvasSize()[1]; });
// offer()
EM_JS(void, web_offer, (const char* path), {
  const name = UTF8ToString(path);
  Module.page.offer(name.slice(name.lastIndexOf("/") + 1), FS.readFile(name));
});
// snapshot()
EM_JS(void, web_snapshot, (const char* kind, double n, const void* bytes, int size), {
  Module.page.snapshot(UTF8ToString(kind), n, HEAPU8.slice(bytes, bytes + size));
});
// wait(): returns after `ms` milliseconds (kNextFrame: at the page's next
// animation frame) or as soon as a key event comes in; every wait of the
// program goes through here. A run the page has given up never returns, so
// it stops where it is.
EM_ASYNC_JS(void, web_wait, (double ms), { await Module.page.wait(ms); });
// clang-format on

namespace vpc {

namespace {

namespace fs = std::filesystem;

constexpr double kFrameMs = 1000.0 * kDotsPerFrame / kDotsPerSecond;
// web_wait's time for "until the next animation frame".
constexpr double kNextFrame = -1;
// A sleep longer than this starts on a timer and ends on animation frames.
constexpr double kTimerSleepMs = 4 * kFrameMs;
// The most the clock moves in one step: a tab that was hidden or stalled
// comes back at most this far ahead, a few retraces, not all it missed.
constexpr double kCatchUpMs = 4 * kFrameMs;
// A program that runs without waiting gives the page its turn this often.
constexpr double kYieldEveryMs = 12;

// Key event flags as the page packs them (page_contract.js: kKeyFlag).
enum KeyFlag : int {
  kDown = 1,
  kRepeat = 2,
  kShift = 4,
  kCtrl = 8,
  kAlt = 16,
  kCapsLock = 32,
  kNumLock = 64,
};

std::uint32_t Rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // ImageData's byte order on a little-endian machine: R, G, B, A.
  return std::uint32_t{0xFF} << 24 | std::uint32_t{b} << 16 | std::uint32_t{g} << 8 | r;
}

std::uint32_t DacColour(const std::uint8_t* rgb) {
  return Rgba(ExpandComponent(rgb[0]), ExpandComponent(rgb[1]), ExpandComponent(rgb[2]));
}

// 0xAABBGGRR back to the 0x00RRGGBB of the capture code.
std::uint32_t ToRgb(std::uint32_t rgba) {
  return (rgba & 0xFF) << 16 | (rgba & 0xFF00) | (rgba >> 16 & 0xFF);
}

class BrowserHost final : public Host, public Observer {
 public:
  BrowserHost(std::string_view program_name, Captures& captures, std::string_view capture_folder)
      : captures_(captures), capture_folder_(capture_folder) {
    (void)program_name;
    web_attach();
    const double frames = web_test_frames();
    if (frames >= 1) {
      virtual_clock_ = true;
      test_frames_ = static_cast<std::uint64_t>(frames);
      SetSpaceAtRetrace(test_frames_);
    }
    AddObserver(this);
    std::error_code error;
    fs::create_directories(capture_folder_, error);
  }

  bool IsHeadless() const override { return false; }

  Dots Now() override { return now_; }

  void SleepUntil(Dots t) override {
    WaitForStart();
    if (!virtual_clock_) {
      for (AdvanceRealClock(); RealClock() < t; AdvanceRealClock()) {
        const double ms = static_cast<double>(t - RealClock()) / kDotsPerMillisecond;
        Wait(ms > kTimerSleepMs ? ms - 2 * kFrameMs : kNextFrame);
        TakeEvents();
        last_yield_ = web_now();
      }
    }
    now_ = std::max(now_, t);
    MaybeYield();
    TakeEvents();
  }

  void PumpEvents() override {
    MaybeYield();
    TakeEvents();
  }

  void WaitForInput(Dots until) override {
    // Keys typed as the page was started are the program's input too.
    const bool typed_at_start = WaitForStart();
    if (TakeEvents() || typed_at_start) return;
    // The test switch is `--frames N` with no key list: a blocking read
    // that finds no key stops the run as the headless runner does (status
    // 124), rather than passing the retraces up to N's Space inside it.
    if (virtual_clock_) StopForLackOfKeys();
    for (;;) {
      AdvanceRealClock();
      now_ = std::max(now_, std::min(RealClock(), until));
      if (now_ >= until) return;
      TakePending();
      Dots wake = until;
      if (CursorBlinks()) wake = std::min(wake, (now_ / kCursorPhase + 1) * kCursorPhase);
      double ms = 1000;  // no limit: look again now and then
      if (wake != kForever) ms = static_cast<double>(wake - now_) / kDotsPerMillisecond + 1;
      Wait(std::min(ms, 1000.0));
      last_yield_ = web_now();
      const bool input = TakeEvents();
      AdvanceRealClock();
      now_ = std::max(now_, std::min(RealClock(), until));
      if (input) return;
      if (CursorBlinks() && CursorVisible() != cursor_shown_) unshown_ = true;
    }
  }

  void Present(const MachineState& state, std::uint64_t version) override {
    const bool changed = !has_picture_ || version != version_ || state.mode != mode_ ||
                         state.cursor_row != cursor_row_ || state.cursor_column != cursor_column_;
    if (changed) {
      // Only kept: it is turned into colours when the page may draw it.
      taken_ = state;
      untaken_ = true;
      has_picture_ = true;
      version_ = version;
    } else if (!untaken_ && CursorBlinks() && CursorVisible() != cursor_shown_) {
      unshown_ = true;
    }
  }

  void StartTone(unsigned hertz) override { web_tone(static_cast<int>(hertz)); }
  void StopTone() override { web_tone(0); }

  void SetCaption(std::string_view caption) override { web_caption(std::string(caption).c_str()); }

  void Shutdown() override {
    ShowPending();
    web_tone(0);
    OfferNewCaptures();
  }

  // The test switch: snapshots for the page's test hook.
  // Every retrace's number for the page (its clock test counts them).
  void OnRetrace(std::uint64_t n, const MachineState& state) override {
    web_retrace(static_cast<double>(n));
    if (virtual_clock_ && n == test_frames_) Snapshot("retrace", n, state);
  }
  void OnRead(std::uint64_t n, const MachineState& state) override {
    if (virtual_clock_) Snapshot("read", n, state);
  }
  void OnFinal(const MachineState& state) override {
    if (virtual_clock_) Snapshot("final", 0, state);
  }

 private:
  // The program's every wait: the page draws only then (at most one picture
  // an animation frame, while the program may pass several retraces), so
  // the newest picture is turned into colours and handed over here.
  void Wait(double ms) {
    ShowPending();
    web_wait(ms);
  }

  void TakePending() {
    if (!untaken_) return;
    untaken_ = false;
    TakePicture(taken_);
    unshown_ = true;
  }

  void ShowPending() {
    TakePending();
    if (!unshown_) return;
    unshown_ = false;
    Redraw();
  }

  Dots RealClock() const { return static_cast<Dots>(clock_ms_ * kDotsPerMillisecond); }

  void AdvanceRealClock() {
    if (!started_) return;
    const double real = web_now();
    clock_ms_ += std::clamp(real - last_real_, 0.0, kCatchUpMs);
    last_real_ = real;
  }

  // Until the page is started the program's picture shows under the cover,
  // and its clock stands at 0. True when a key reached the program as the
  // page started.
  bool WaitForStart() {
    if (started_) return false;
    PresentCurrent();
    while (web_started() == 0) Wait(100);
    started_ = true;
    last_real_ = web_now();
    last_yield_ = last_real_;
    return TakeEvents();
  }

  void PresentCurrent() { Present(State(), version_ + 1); }

  // A program busy without waiting lets the page draw and take events, and
  // (on the real clock) finds the time moved on when it comes back.
  void MaybeYield() {
    const double real = web_now();
    if (real - last_yield_ < kYieldEveryMs) return;
    Wait(virtual_clock_ ? 0 : kNextFrame);
    last_yield_ = web_now();
    if (!virtual_clock_) {
      AdvanceRealClock();
      now_ = std::max(now_, RealClock());
    }
  }

  void Snapshot(const char* kind, std::uint64_t n, const MachineState& state) {
    const auto bytes = EncodeSnapshot(state);
    web_snapshot(kind, static_cast<double>(n), bytes.data(), static_cast<int>(bytes.size()));
  }

  // Takes every waiting key event; true when a key reached the program.
  bool TakeEvents() {
    bool input = false;
    std::array<char, 64> code{};
    for (int flags = web_next_key(code.data(), static_cast<int>(code.size())); flags >= 0;
         flags = web_next_key(code.data(), static_cast<int>(code.size()))) {
      web::PageKey event;
      event.down = (flags & kDown) != 0;
      event.repeat = (flags & kRepeat) != 0;
      event.mods = {(flags & kShift) != 0, (flags & kCtrl) != 0, (flags & kAlt) != 0,
                    (flags & kCapsLock) != 0, (flags & kNumLock) != 0};
      const std::string_view name(code.data());
      if (event.down && HandleHostKey(name, event)) continue;
      if (const auto key = keys_.Translate(name, event)) {
        PressKey(*key);
        input = true;
      }
    }
    return input;
  }

  // The capture keys; the program never sees them: the screenshot
  // (Ctrl+F5) and the recording switch (Ctrl+Alt+F5, and F12, as in the
  // window; the BIOS keyboard delivers nothing for F12). Alt+Enter
  // (fullscreen) is the page's own, since only a key handler may ask for
  // fullscreen.
  bool HandleHostKey(std::string_view code, const web::PageKey& event) {
    const bool record = code == "F12" || (event.mods.ctrl && event.mods.alt && code == "F5");
    const bool screenshot = !record && event.mods.ctrl && code == "F5";
    if (!record && !screenshot) return false;
    if (event.repeat) return true;
    if (record) {
      captures_.ToggleRecording();
    } else {
      Screenshot();
    }
    OfferNewCaptures();
    return true;
  }

  void Screenshot() {
    TakePending();
    std::vector<std::uint32_t> rgb(pixels_.size());
    std::transform(pixels_.begin(), pixels_.end(), rgb.begin(), ToRgb);
    captures_.WriteScreenshot(rgb, picture_w_, picture_h_, web_canvas_width(), web_canvas_height());
  }

  // Hands the page every capture file it has not been offered yet. A file
  // appears under its name only once it is whole (a recording when it
  // ends); the writers' temporary files start with a dot, and an empty file
  // is a capture's claim on its number, not yet written.
  void OfferNewCaptures() {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(capture_folder_, error)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with('.') || offered_.contains(name)) continue;
      std::error_code size_error;
      if (entry.file_size(size_error) == 0 || size_error) continue;
      offered_.insert(name);
      web_offer(entry.path().string().c_str());
    }
  }

  void TakePicture(const MachineState& state) {
    if (state.mode == 0x13) {
      std::array<std::uint32_t, 256> colours{};
      for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = DacColour(&state.dac[3 * i]);
      picture_w_ = kGraphicsWidth;
      picture_h_ = kGraphicsHeight;
      pixels_.resize(static_cast<std::size_t>(kGraphicsWidth * kGraphicsHeight));
      for (std::size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = colours[state.video[i]];
    } else {
      RenderPictureInto(state, 1, picture_);
      picture_w_ = picture_.width;
      picture_h_ = picture_.height;
      pixels_.resize(static_cast<std::size_t>(picture_w_) * static_cast<std::size_t>(picture_h_));
      for (std::size_t i = 0; i < pixels_.size(); ++i)
        pixels_[i] = PictureColour(&picture_.rgb[3 * i]);
    }
    mode_ = state.mode;
    cursor_row_ = state.cursor_row;
    cursor_column_ = state.cursor_column;
    cursor_ = FindTextCursor(state);
    has_picture_ = true;
  }

  static std::uint32_t PictureColour(const std::uint8_t* rgb) {
    return Rgba(rgb[0], rgb[1], rgb[2]);
  }

  bool CursorBlinks() const {
    return has_picture_ && mode_ == 0x03 && cursor_.has_value() && picture_w_ == kTextColumns * 8 &&
           picture_h_ == kTextRows * 16;
  }
  bool CursorVisible() const { return CursorPhaseOn(now_); }

  // Hands the page the picture with the cursor when it is on; the page
  // draws the newest one at its next animation frame.
  void Redraw() {
    if (!has_picture_) return;
    cursor_shown_ = CursorBlinks() && CursorVisible();
    if (!cursor_shown_) {
      web_show(pixels_.data(), picture_w_, picture_h_, Milliseconds());
      return;
    }
    shown_ = pixels_;
    const auto index = static_cast<std::size_t>(cursor_->attribute & 0x0F) * 3;
    DrawTextCursor(*cursor_, DacColour(&TextColours()[index]), shown_);
    web_show(shown_.data(), picture_w_, picture_h_, Milliseconds());
  }

  double Milliseconds() const { return static_cast<double>(now_) / kDotsPerMillisecond; }

  Captures& captures_;
  fs::path capture_folder_;
  std::set<std::string> offered_;

  bool virtual_clock_ = false;
  std::uint64_t test_frames_ = 0;
  Dots now_ = 0;  // the program's clock
  bool started_ = false;
  double clock_ms_ = 0;  // the real clock, in steps of at most kCatchUpMs
  double last_real_ = 0;
  double last_yield_ = 0;

  bool has_picture_ = false;
  std::uint64_t version_ = 0;
  // The newest picture as the machine presented it, not yet in colours, and
  // whether the page has yet to be handed the picture in pixels_.
  MachineState taken_{};
  bool untaken_ = false;
  bool unshown_ = false;
  std::uint8_t mode_ = 0x03;
  int picture_w_ = 0;
  int picture_h_ = 0;
  Picture picture_;
  std::vector<std::uint32_t> pixels_;  // the picture last presented, RGBA
  std::vector<std::uint32_t> shown_;   // the same with the cursor, as the page has it
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  std::optional<TextCursor> cursor_;
  bool cursor_shown_ = false;

  web::BrowserKeys keys_;
};

}  // namespace

std::unique_ptr<Host> MakeBrowserHost(std::string_view program_name, Captures& captures,
                                      std::string_view capture_folder) {
  return std::make_unique<BrowserHost>(program_name, captures, capture_folder);
}

}  // namespace vpc
