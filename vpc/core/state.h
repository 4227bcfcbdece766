// SPDX-License-Identifier: MIT
// The state of the virtual PC that snapshots and pictures show, and one
// keystroke of the BIOS keyboard buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vpc {

inline constexpr std::size_t kWindowBytes = 65536;
inline constexpr std::size_t kDacBytes = 768;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr std::size_t kTextBytes = kTextColumns * kTextRows * 2;
inline constexpr std::size_t kSnapshotBytes = 1 + kWindowBytes + kDacBytes + kTextBytes;  // 70305

struct MachineState {
  std::uint8_t mode = 0x03;
  std::array<std::uint8_t, kWindowBytes> video{};
  std::array<std::uint8_t, kDacBytes> dac{};
  std::array<std::uint8_t, kTextBytes> text{};
  int cursor_row = 0;
  int cursor_column = 0;
};

// The snapshot file image: mode, window, DAC, text screen.
std::array<std::uint8_t, kSnapshotBytes> EncodeSnapshot(const MachineState& state);

// ---- Keyboard ---------------------------------------------------------------
// One BIOS keystroke: the word's low byte (character) and high byte (scan).
struct Keystroke {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  bool is_break = false;  // Ctrl+Break: empties the buffer, sets the break flag
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

}  // namespace vpc
