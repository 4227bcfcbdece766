// The tour's one window, as the tour's own executable sees it: a picture of
// 0x00RRGGBB pixels shown at 4:3 like a program's window, the PC's keys as
// BIOS keystrokes, the speaker, and the window's own keys (Alt+Enter and F11
// here; Ctrl+F5, Ctrl+Alt+F5 and F12 handed out as events). No SDL in this header, so
// the tour's code outside this folder never includes SDL.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "vpc/core/state.h"

namespace vpc::sdl {

struct TourEvent {
  enum class Kind : std::uint8_t {
    kNone,  // the wait timed out
    kKey,
    kClose,
    kWake,  // Wake() was called
    kScreenshot,
    kToggleRecording,
  };
  Kind kind = Kind::kNone;
  Keystroke key{};
};

class TourWindow {
 public:
  TourWindow();
  ~TourWindow();
  TourWindow(const TourWindow&) = delete;
  TourWindow& operator=(const TourWindow&) = delete;

  // Opens the window at 960 x 720; false with the reason in `error`.
  bool Open(const std::string& title, std::string& error);
  void SetTitle(const std::string& title);
  // Shows a width x height picture; only the rows that changed since the
  // last one are drawn again.
  void Show(std::span<const std::uint32_t> pixels, int width, int height);
  // The next event, waiting at most timeout_ms (-1: no limit).
  TourEvent Wait(int timeout_ms);
  // From any thread: makes a Wait in progress (or the next one) return kWake.
  void Wake();
  void StartTone(unsigned hertz);
  void StopTone();
  // The size of the window's 4:3 picture, for the screenshot beside the 1x one.
  void PictureArea(int& width, int& height) const;

 private:
  void RedrawAll();
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace vpc::sdl
