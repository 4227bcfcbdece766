// SPDX-License-Identifier: MIT
#include "tools/tour/canvas.h"

#include <algorithm>
#include <array>
#include <optional>

#include "vpc/base/screen_geometry.h"
#include "vpc/capture/picture.h"
#include "vpc/capture/text_cursor.h"
#include "vpc/core/character_font.h"
#include "vpc/core/default_palette.h"

namespace tour {

namespace {

using vpc::kGraphicsHeight;
using vpc::kGraphicsWidth;
// Paints rectangles and text into a row-major pixel buffer and turns a machine state into such a
// picture. The pixel at x, y is pixels[y * width + x], so width, height and the buffer's size have
// to change together, as Reset and the two screen functions do. The rectangle and text methods
// clip to those dimensions; the screen functions set them to the size of their source first.
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;

// Each channel is scaled on its own and rounded down: 0x00FF8040 at 25 percent becomes 0x003F2010.
// Above 100 percent a channel could spill into the one above it.
std::uint32_t Scaled(std::uint32_t pixel, int percent) {
  const auto part = [&](int shift) {
    return ((pixel >> shift & 0xFFu) * static_cast<std::uint32_t>(percent) / 100u) << shift;
  };
  return part(16) | part(8) | part(0);
}

}  // namespace

void Canvas::Reset(int w, int h, std::uint32_t colour) {
  width = w;
  height = h;
  pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), colour);
}

// Clipping is in the loop limits: x = -4 with w = 10 paints columns 0 to 5, and an empty or wholly
// outside rectangle paints nothing.
void Canvas::Fill(int x, int y, int w, int h, std::uint32_t colour) {
  for (int row = std::max(y, 0); row < std::min(y + h, height); ++row) {
    for (int column = std::max(x, 0); column < std::min(x + w, width); ++column) {
      pixels[static_cast<std::size_t>(row * width + column)] = colour;
    }
  }
}

// Works on the pixels in place, so dimming the same area twice compounds.
void Canvas::Dim(int x, int y, int w, int h, int percent) {
  for (int row = std::max(y, 0); row < std::min(y + h, height); ++row) {
    for (int column = std::max(x, 0); column < std::min(x + w, width); ++column) {
      std::uint32_t& pixel = pixels[static_cast<std::size_t>(row * width + column)];
      pixel = Scaled(pixel, percent);
    }
  }
}

// The four bars lie inside the rectangle, so frames of adjoining boxes do not overlap.
void Canvas::Frame(int x, int y, int w, int h, int thickness, std::uint32_t colour) {
  Fill(x, y, w, thickness, colour);
  Fill(x, y + h - thickness, w, thickness, colour);
  Fill(x, y, thickness, h, colour);
  Fill(x + w - thickness, y, thickness, h, colour);
}

void Canvas::Text(int x, int y, std::string_view text, std::uint32_t colour) {
  for (const char ch : text) {
    // Goes through unsigned char because a plain char may be signed, and a code from 0x80 up would
    // then give a negative font index.
    const auto code = static_cast<std::size_t>(static_cast<unsigned char>(ch));
    for (int row = 0; row < kGlyphHeight; ++row) {
      const std::uint8_t bits =
          vpc::kCharacterFont8x16[code * kGlyphHeight + static_cast<std::size_t>(row)];
      for (int bit = 0; bit < kGlyphWidth; ++bit) {
        // Unset bits leave the canvas as it was, so text lies over the picture without a
        // background; the top bit is the leftmost pixel.
        if ((bits & (0x80 >> bit)) == 0) continue;
        const int px = x + bit;
        const int py = y + row;
        if (px < 0 || py < 0 || px >= width || py >= height) continue;
        pixels[static_cast<std::size_t>(py * width + px)] = colour;
      }
    }
    x += kGlyphWidth;
  }
}

std::uint32_t TextColour(int index) {
  return vpc::DacPixel(vpc::TextColours(), static_cast<std::size_t>(index & 15));
}

bool IsBlackScreen(const vpc::MachineState& state) {
  if (state.mode == 0x13) {
    std::array<bool, 256> lit{};
    for (std::size_t i = 0; i < lit.size(); ++i) {
      // A colour counts as lit by its DAC entry, not its number, so a picture faded out through
      // the palette is black.
      lit[i] = (state.dac[3 * i] | state.dac[3 * i + 1] | state.dac[3 * i + 2]) != 0;
    }
    return std::none_of(state.video.begin(), state.video.begin() + vpc::kGraphicsPixels,
                        [&](std::uint8_t pixel) { return lit[pixel]; });
  }
  // Text: blanks on a black background (the text colours' black is 0).
  for (std::size_t cell = 0; cell < vpc::kTextBytes; cell += 2) {
    const std::uint8_t code = state.text[cell];
    const std::uint8_t attribute = state.text[cell + 1];
    const bool blank = code == 0 || code == 32 || code == 255;
    // Code 'A' with attribute 0x07 is visible, with 0x00 it is not; a space with 0x07 is black,
    // but with 0x10 its background shows.
    if ((attribute & 0x70) != 0 || (!blank && (attribute & 0x0F) != 0)) return false;
  }
  return true;
}

bool CursorShows(const vpc::MachineState& state) {
  return vpc::FindTextCursor(state).has_value();
}

void DrawGraphicsRows(const vpc::MachineState& state, int first, int last, Canvas& canvas) {
  // Straight through a colour table of the DAC, as the window host does.
  std::array<std::uint32_t, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = vpc::DacPixel(state.dac, i);
  }
  constexpr auto kRow = static_cast<std::size_t>(kGraphicsWidth);
  canvas.width = kGraphicsWidth;
  canvas.height = kGraphicsHeight;
  // On a canvas already of this size, resize keeps the old pixels, so the rows outside first ..
  // last stay and a screen can be drawn in several calls, each with its own DAC colours. Both row
  // numbers have to lie within the screen.
  canvas.pixels.resize(kRow * kGraphicsHeight);
  const auto end = static_cast<std::size_t>(last + 1) * kRow;
  for (std::size_t i = static_cast<std::size_t>(first) * kRow; i < end; ++i) {
    canvas.pixels[i] = colours[state.video[i]];
  }
}

void DrawMachineScreen(const vpc::MachineState& state, bool cursor_on, Canvas& canvas) {
  if (state.mode == 0x13) return DrawGraphicsRows(state, 0, kGraphicsHeight - 1, canvas);
  thread_local vpc::Picture picture;  // reused: no memory taken per frame
  vpc::RenderPictureInto(state, 1, picture);
  canvas.width = picture.width;
  canvas.height = picture.height;
  canvas.pixels.resize(static_cast<std::size_t>(picture.width * picture.height));
  for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
    canvas.pixels[i] =
        vpc::RgbPixel(picture.rgb[3 * i], picture.rgb[3 * i + 1], picture.rgb[3 * i + 2]);
  }
  const std::optional<vpc::TextCursor> cursor = vpc::FindTextCursor(state);
  // The cursor is drawn only when the picture's cells are 8 pixels wide, and last, since copying
  // the picture would paint over it.
  if (!cursor_on || !cursor || picture.width != vpc::kTextColumns * kGlyphWidth) return;
  vpc::DrawTextCursor(*cursor, vpc::TextCursorPixel(*cursor), canvas.pixels);
}

}  // namespace tour
