// SPDX-License-Identifier: MIT
#include "tools/edit/pixel_ops.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace edit {

// Edits rectangles and points of a palette-index image, with nothing kept between calls. Drawing,
// filling and pasting work in place and rely on Put dropping points outside the image. At makes no
// such check, so the flips, Shift and CopyOut first cut their rectangle down with Clip and read
// only inside the result. CopyOut and Resize return new images and leave the source alone, and
// Shift uses CopyOut for a snapshot to read from while it writes.
Rect RectBetween(int x1, int y1, int x2, int y2) {
  // Both corners belong to the rectangle, hence the + 1: x values 5 and 2 give x = 2 and width 4.
  return {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1};
}

Rect Clip(const Rect& rect, const Image& image) {
  const int x1 = std::max(rect.x, 0);
  const int y1 = std::max(rect.y, 0);
  const int x2 = std::min(rect.x + rect.width, image.width);
  const int y2 = std::min(rect.y + rect.height, image.height);
  // A rectangle wholly outside would give a negative size: x = 10, width 3 on an image 8 wide
  // gives 8 - 10. The zero makes the loops of the callers run no turns.
  return {x1, y1, std::max(0, x2 - x1), std::max(0, y2 - y1)};
}

// Bresenham's line, both ends drawn. dy is kept negative so that one error term serves every
// direction: from (0, 0) to (3, 1) it starts at 3 - 1 = 2, and the pixels are (0, 0), (1, 0), (2,
// 1), (3, 1).
void DrawLine(Image& image, int x1, int y1, int x2, int y2, std::uint8_t value) {
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    image.Put(x1, y1, value);
    if (x1 == x2 && y1 == y2) return;
    // Both tests below use this value from before either update, so one turn can step in x and y
    // together.
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y1 += sy;
    }
  }
}

void DrawRect(Image& image, const Rect& rect, std::uint8_t value, bool filled) {
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    for (int x = rect.x; x < rect.x + rect.width; ++x) {
      const bool edge = x == rect.x || y == rect.y || x == rect.x + rect.width - 1 ||
                        y == rect.y + rect.height - 1;
      if (filled || edge) image.Put(x, y, value);
    }
  }
}

void FloodFill(Image& image, int x, int y, std::uint8_t value) {
  if (!image.Contains(x, y)) return;
  const std::uint8_t from = image.At(x, y);
  // Without this return a painted pixel would still match `from`, and the fill would never end.
  if (from == value) return;
  std::vector<std::pair<int, int>> stack{{x, y}};
  while (!stack.empty()) {
    const auto [px, py] = stack.back();
    stack.pop_back();
    // Neighbours are pushed unchecked and a pixel can be pushed more than once; points outside, of
    // another colour or already painted are dropped here.
    if (!image.Contains(px, py) || image.At(px, py) != from) continue;
    image.Put(px, py, value);
    stack.push_back({px + 1, py});
    stack.push_back({px - 1, py});
    stack.push_back({px, py + 1});
    stack.push_back({px, py - 1});
  }
}

Image CopyOut(const Image& image, const Rect& rect) {
  const Rect area = Clip(rect, image);
  Image piece{area.width, area.height, {}};
  piece.pixels.reserve(static_cast<std::size_t>(area.width * area.height));
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x) piece.pixels.push_back(image.At(x, y));
  return piece;
}

// Colour 0 is copied like any other, so the piece covers what lies under it.
void PasteIn(Image& image, const Image& piece, int x, int y) {
  for (int py = 0; py < piece.height; ++py)
    for (int px = 0; px < piece.width; ++px) image.Put(x + px, y + py, piece.At(px, py));
}

void FlipHorizontal(Image& image, const Rect& area) {
  // Only half the width is walked, swapping pairs: width 5 swaps columns 0 and 4, then 1 and 3,
  // and the middle one stays.
  const Rect a = Clip(area, image);
  for (int y = a.y; y < a.y + a.height; ++y)
    for (int i = 0; i < a.width / 2; ++i) {
      const std::uint8_t left = image.At(a.x + i, y);
      image.Put(a.x + i, y, image.At(a.x + a.width - 1 - i, y));
      image.Put(a.x + a.width - 1 - i, y, left);
    }
}

void FlipVertical(Image& image, const Rect& area) {
  const Rect a = Clip(area, image);
  for (int i = 0; i < a.height / 2; ++i)
    for (int x = a.x; x < a.x + a.width; ++x) {
      const std::uint8_t top = image.At(x, a.y + i);
      image.Put(x, a.y + i, image.At(x, a.y + a.height - 1 - i));
      image.Put(x, a.y + a.height - 1 - i, top);
    }
}

void Shift(Image& image, const Rect& area, int dx, int dy, bool wrap) {
  const Rect a = Clip(area, image);
  // An empty area would make the wrap below divide by zero.
  if (a.empty()) return;
  // Reading from the image itself would pick up pixels this loop has already overwritten.
  const Image before = CopyOut(image, a);
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      int sx = x - dx;
      int sy = y - dy;
      std::uint8_t value = 0;
      if (wrap) {
        // The remainder of a negative number is negative in C++, so the width is added before a
        // second remainder: x = 0, dx = 3, width 8 gives -3, then 5.
        sx = ((sx % a.width) + a.width) % a.width;
        sy = ((sy % a.height) + a.height) % a.height;
        value = before.At(sx, sy);
      } else if (before.Contains(sx, sy)) {
        value = before.At(sx, sy);
      }
      image.Put(a.x + x, a.y + y, value);
    }
  }
}

Image Resize(const Image& image, Side side, int amount) {
  const bool horizontal = side == Side::kLeft || side == Side::kRight;
  const int old_size = horizontal ? image.width : image.height;
  const int new_size = std::clamp(old_size + amount, 0, 255);
  // Taken from the clamped size, so the offsets fit what was really added: 250 + 10 stops at 255
  // and moves the pixels by 5.
  const int change = new_size - old_size;
  Image result{horizontal ? new_size : image.width, horizontal ? image.height : new_size, {}};
  result.pixels.assign(static_cast<std::size_t>(result.width * result.height), 0);
  // Where the old pixel (0, 0) lands in the new image.
  const int ox = side == Side::kLeft ? change : 0;
  const int oy = side == Side::kTop ? change : 0;
  // When shrinking, Put drops what no longer fits: two columns taken from the left send old
  // columns 0 and 1 to -2 and -1.
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) result.Put(x + ox, y + oy, image.At(x, y));
  return result;
}

}  // namespace edit
