// SPDX-License-Identifier: MIT
// What a front (the window, the browser page, a headless script) hands the
// editor: one record per event, the same for every host. Positions are in
// the editor's own framebuffer pixels (kWidth x kHeight); keys are BIOS
// keystrokes (the character and the scan code, as vpc/core/pc_keys.h gives
// them with Shift, Ctrl and Alt applied) with the modifiers held.
#pragma once

#include <cstdint>

namespace edit {

struct EditEvent {
  enum class Kind : std::uint8_t {
    kPointer,  // the pointer moved, a button went down or up, or the wheel turned
    kKey,      // a key was pressed (or repeats)
    kClose,    // the window's close button, the page leaving: asks before unsaved changes are lost
    kTick,     // time passed: the editor looks at its clock (the recovery copy)
  };
  // Bits of `buttons` and `modifiers`, the same as the tour window's.
  static constexpr std::uint8_t kLeftButton = 1, kRightButton = 2, kMiddleButton = 4;
  static constexpr std::uint8_t kShift = 1, kCtrl = 2, kAlt = 4;

  Kind kind = Kind::kTick;
  // kPointer: the position (outside the picture below 0 or past its size),
  // the buttons held now, the wheel's turn in steps (positive away from the user).
  int x = 0;
  int y = 0;
  std::uint8_t buttons = 0;
  int wheel = 0;
  // kKey: the keystroke.
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  // kKey and kPointer: Shift, Ctrl and Alt held.
  std::uint8_t modifiers = 0;

  static EditEvent Pointer(int x, int y, std::uint8_t buttons, std::uint8_t modifiers = 0,
                           int wheel = 0) {
    EditEvent e;
    e.kind = Kind::kPointer;
    e.x = x;
    e.y = y;
    e.buttons = buttons;
    e.modifiers = modifiers;
    e.wheel = wheel;
    return e;
  }
  static EditEvent Key(std::uint8_t character, std::uint8_t scan, std::uint8_t modifiers = 0) {
    EditEvent e;
    e.kind = Kind::kKey;
    e.character = character;
    e.scan = scan;
    e.modifiers = modifiers;
    return e;
  }
  static EditEvent Close() {
    EditEvent e;
    e.kind = Kind::kClose;
    return e;
  }
  static EditEvent Tick() { return EditEvent{}; }
};

}  // namespace edit
