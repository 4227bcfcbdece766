// SPDX-License-Identifier: MIT
// The BIOS text cursor as every window shows it (the program's own window,
// the browser's page, the tour's window): an underline over rows 13 and 14
// of its character cell in the colour of that cell's character, on for 8
// frames and off for 8 as on the VGA. Pictures of the screen leave it out;
// a window draws it over its picture. All inline: the window module, which
// links nothing of the capture layer, draws it too.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "vpc/base/colour.h"
#include "vpc/core/clock.h"
#include "vpc/core/default_palette.h"
#include "vpc/core/state.h"

namespace vpc {

inline constexpr Dots kCursorPhase = 8 * kDotsPerFrame;

struct TextCursor {
  static constexpr int kCellWidth = 8;
  static constexpr int kCellHeight = 16;
  static constexpr int kUnderlineFirstRow = 13;
  static constexpr int kUnderlineRows = 2;

  int row = 0;
  int column = 0;
  std::uint8_t attribute = 0x07;  // of the cell it stands in

  // The rows of the 640 x 400 text picture that the underline covers.
  constexpr int FirstPixelRow() const { return row * kCellHeight + kUnderlineFirstRow; }
  constexpr int LastPixelRow() const { return FirstPixelRow() + kUnderlineRows - 1; }
};

// The cursor of a text-mode screen; none in graphics mode or when the
// BIOS put it off the screen.
inline std::optional<TextCursor> FindTextCursor(const MachineState& state) {
  if (state.mode != 0x03 || state.cursor_row < 0 || state.cursor_row >= kTextRows ||
      state.cursor_column < 0 || state.cursor_column >= kTextColumns) {
    return std::nullopt;
  }
  const auto cell = static_cast<std::size_t>(state.cursor_row * kTextColumns + state.cursor_column);
  return TextCursor{state.cursor_row, state.cursor_column, state.text[2 * cell + 1]};
}

// Whether a blinking cursor shows at `now`.
constexpr bool CursorPhaseOn(Dots now) {
  return (now / kCursorPhase) % 2 == 0;
}

// The cursor's colour as a 0x00RRGGBB pixel.
inline std::uint32_t TextCursorPixel(const TextCursor& cursor) {
  return DacPixel(TextColours(), static_cast<std::size_t>(cursor.attribute & 0x0F));
}

// Draws the cursor in `colour` (a pixel in the caller's own form) into a
// 640 x 400 text picture, row after row.
inline void DrawTextCursor(const TextCursor& cursor, std::uint32_t colour,
                           std::span<std::uint32_t> pixels) {
  constexpr int kPictureWidth = kTextColumns * TextCursor::kCellWidth;
  for (int y = cursor.FirstPixelRow(); y <= cursor.LastPixelRow(); ++y) {
    const auto start =
        static_cast<std::size_t>(y * kPictureWidth + cursor.column * TextCursor::kCellWidth);
    if (start + TextCursor::kCellWidth > pixels.size()) return;
    std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(start), TextCursor::kCellWidth,
                colour);
  }
}

}  // namespace vpc
