// SPDX-License-Identifier: MIT
// The tour's one window, as the tour's own executable sees it: a picture of
// 0x00RRGGBB pixels shown at 4:3 like a program's window, the PC's keys as
// BIOS keystrokes, the speaker, and the window's own keys (Alt+Enter and F11
// here; Ctrl+F5, Ctrl+Alt+F5 and F12 handed out as events). No SDL in this header, so
// the tour's code outside this folder never includes SDL.
#pragma once

#include <poll.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "vpc/core/state.h"

namespace vpc::sdl {

struct TourEvent {
  enum class Kind : std::uint8_t {
    kNone,  // the wait timed out
    kKey,
    kClose,
    kReady,  // one of the caller's file descriptors can be read
    kScreenshot,
    kToggleRecording,
    kPointer,  // the pointer moved, a button went down or up, or the wheel turned
  };
  // Bits of `buttons` and of `modifiers`.
  static constexpr std::uint8_t kLeftButton = 1, kRightButton = 2, kMiddleButton = 4;
  static constexpr std::uint8_t kShift = 1, kCtrl = 2, kAlt = 4;

  Kind kind = Kind::kNone;
  Keystroke key{};
  // kPointer: where the pointer is in the picture's own pixels (outside the
  // picture it is below 0 or past its size), the buttons held now and the
  // wheel's turn in steps (positive away from the user).
  int x = 0;
  int y = 0;
  std::uint8_t buttons = 0;
  int wheel = 0;
  // kKey and kPointer: Shift, Ctrl and Alt held at the time.
  std::uint8_t modifiers = 0;
};

// How the window opens.
struct TourWindowShape {
  int width = 960;
  int height = 720;
  bool fullscreen = false;
};

class TourWindow {
 public:
  TourWindow();
  ~TourWindow();
  TourWindow(const TourWindow&) = delete;
  TourWindow& operator=(const TourWindow&) = delete;

  // Opens the window (at 960 x 720 unless `shape` says otherwise); false
  // with the reason in `error`.
  bool Open(const std::string& title, std::string& error, const TourWindowShape& shape = {});
  void SetTitle(const std::string& title);
  // Shows a width x height picture in which only rows first .. last differ
  // from the picture shown before (all of them when its size changed). The
  // picture is kept where it is, not copied, and drawn again from there
  // when the window changes size or is uncovered: `pixels` must stay until
  // the next Show.
  void Show(const std::vector<std::uint32_t>& pixels, int width, int height, int first, int last);
  // The next event, waiting at most timeout_ms (-1: no limit) for it or for
  // one of `fds` to become readable (kReady; their revents say which). The
  // window system's own connection is waited on beside them, so one thread
  // sleeps on both. An event that was already waiting comes without a wait,
  // and the revents of `fds` stay as they were given then.
  TourEvent Wait(int timeout_ms, std::span<pollfd> fds);
  void StartTone(unsigned hertz);
  void StopTone();
  // The size of the window's 4:3 picture, for the screenshot beside the 1x one.
  void PictureArea(int& width, int& height) const;

 private:
  void RedrawAll();
  // A kPointer event at the window's point (x, y); outside the window
  // (`inside` false) at -1, -1.
  TourEvent PointerEvent(int x, int y, int wheel, bool inside) const;
  bool WaitForInput(int timeout_ms, std::span<pollfd> fds);
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace vpc::sdl
