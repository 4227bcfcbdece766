// SPDX-License-Identifier: MIT
// Sharp scaling of the PC's picture into the window: each source pixel is
// repeated a whole number of times (nearest neighbour) to a size at least as
// large as the output, and that image is then scaled down linearly to the
// exact output size. Pixels stay crisp and evenly sized at any window size;
// only the one output row or column where two source pixels meet is a blend.
// When the output is an exact multiple of the source no pixel is blended.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace vpc::sdl {

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The largest 4:3 rectangle centred in an output of width x height; the rest
// are black bars.
Rect FitFourThree(int width, int height);

// Integer scaling: every source pixel exactly sx x sy output pixels, sx and
// sy whole numbers with the pixel between square and 1.5 times as tall as
// wide (a VGA pixel is 1.2 times as tall), the largest such picture that fits,
// centred; among equally large ones the nearest to 1.2. An output smaller
// than the source gets the 4:3 fit instead.
Rect FitWholePixels(int width, int height, int source_w, int source_h);

// Where one output pixel of an axis takes its colour from: source pixel
// `first`, blended with `second` by weight / 256 (weight 0: `first` alone).
struct Tap {
  int first = 0;
  int second = 0;
  std::uint32_t weight = 0;
};
std::vector<Tap> AxisTaps(int source_size, int output_size);

class SharpScaler {
 public:
  // Prepares the tables for a source_w x source_h picture drawn at
  // output_w x output_h.
  void Configure(int source_w, int source_h, int output_w, int output_h);
  bool IsConfiguredFor(int source_w, int source_h, int output_w, int output_h) const;
  // The output rows [first, end) that show anything of source rows
  // first_source .. last_source.
  std::pair<int, int> OutputRowsOf(int first_source, int last_source) const;
  // Draws output rows [first_row, end_row). source: source_w * source_h
  // pixels 0x00RRGGBB, row after row; output: where output row first_row
  // starts, rows output_pitch bytes apart.
  void Scale(std::span<const std::uint32_t> source, int first_row, int end_row,
             std::uint8_t* output, std::size_t output_pitch);

 private:
  const std::uint32_t* WideRow(std::span<const std::uint32_t> source, int y);

  int source_w_ = 0;
  int source_h_ = 0;
  int output_w_ = 0;
  int output_h_ = 0;
  std::vector<Tap> columns_;
  int column_repeat_ = 0;  // output_w / source_w when that is whole, else 0
  std::vector<Tap> rows_;
  // Two source rows scaled to the output width, the ones the current output
  // row blends; source row numbers in wide_y_ (-1: empty).
  std::array<std::vector<std::uint32_t>, 2> wide_;
  std::array<int, 2> wide_y_{-1, -1};
  int wide_next_ = 0;
};

}  // namespace vpc::sdl
