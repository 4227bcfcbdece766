// SPDX-License-Identifier: MIT
// What the editor's tools do to a glyph's pixels, as plain functions on an
// image of palette indices: lines, rectangles, flood fill, flips, shifts,
// resizing at one side, copying a rectangle in and out.
#pragma once

#include <cstdint>
#include <vector>

namespace edit {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height, row by row
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  void Put(int x, int y, std::uint8_t value) {
    if (Contains(x, y)) pixels[static_cast<std::size_t>(y * width + x)] = value;
  }
};

// A rectangle of glyph pixels, corners inclusive once normalised.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  bool Contains(int px, int py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
};
Rect RectBetween(int x1, int y1, int x2, int y2);
Rect Clip(const Rect& rect, const Image& image);

void DrawLine(Image& image, int x1, int y1, int x2, int y2, std::uint8_t value);
void DrawRect(Image& image, const Rect& rect, std::uint8_t value, bool filled);
// 4-connected flood fill of the region of the colour at (x, y).
void FloodFill(Image& image, int x, int y, std::uint8_t value);

Image CopyOut(const Image& image, const Rect& rect);  // clipped to the image
void PasteIn(Image& image, const Image& piece, int x, int y);
void FlipHorizontal(Image& image, const Rect& area);
void FlipVertical(Image& image, const Rect& area);
// Moves the pixels of `area` by (dx, dy); `wrap` brings what leaves at one
// side back at the other, else colour 0 comes in.
void Shift(Image& image, const Rect& area, int dx, int dy, bool wrap);

enum class Side { kLeft, kRight, kTop, kBottom };
// The image with `amount` columns or rows added (amount > 0, colour 0) or
// taken away (amount < 0) at one side; the size stays within 0..255.
Image Resize(const Image& image, Side side, int amount);

}  // namespace edit
