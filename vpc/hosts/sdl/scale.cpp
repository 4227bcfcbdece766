// SPDX-License-Identifier: MIT
#include "vpc/hosts/sdl/scale.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vpc::sdl {

namespace {

// Blends two 0x00RRGGBB pixels, weight/256 of b; two channels at a time.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  // weight must stay within 0..256. The two factors then add up to 256, so a channel reaches at
  // most 255 * 256 + 128 = 65408, below 65536, and cannot carry into its neighbour. The added 128
  // rounds: 0 and 255 at weight 128 give 32768 >> 8 = 128.
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t red_blue =
      ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight + 0x800080u) >> 8 & 0xFF00FFu;
  const std::uint32_t green =
      ((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight + 0x008000u) >> 8 & 0x00FF00u;
  return red_blue | green;
}

}  // namespace

Rect FitFourThree(int width, int height) {
  Rect rect;
  // Cross-multiplied to compare with 4:3 without fractions: 1920 x 1080 gives 5760 >= 4320, so the
  // height is the limit and the width becomes 4321 / 3 = 1440.
  if (static_cast<long>(width) * 3 >= static_cast<long>(height) * 4) {
    rect.h = height;
    rect.w = static_cast<int>((static_cast<long>(height) * 4 + 1) / 3);
  } else {
    rect.w = width;
    rect.h = static_cast<int>((static_cast<long>(width) * 3 + 2) / 4);
  }
  // Even an empty output yields a 1 x 1 rectangle; the inner max keeps clamp's upper bound from
  // falling below its lower one.
  rect.w = std::clamp(rect.w, 1, std::max(width, 1));
  rect.h = std::clamp(rect.h, 1, std::max(height, 1));
  rect.x = (width - rect.w) / 2;
  rect.y = (height - rect.h) / 2;
  return rect;
}

Rect FitWholePixels(int width, int height, int source_w, int source_h) {
  if (source_w <= 0 || source_h <= 0 || width < source_w || height < source_h) {
    return FitFourThree(width, height);
  }
  long best_area = 0;
  long best_error = 0;  // |10 sy - 12 sx|: the distance from 1.2, in tenths
  int best_x = 1;
  int best_y = 1;
  for (int sx = 1; sx <= width / source_w; ++sx) {
    // For 320 x 200 in 1280 x 1000 the pairs run up to 4 x 5, ratio 1.25, which fills the output
    // and wins.
    for (int sy = sx; sy <= height / source_h && 2 * sy <= 3 * sx; ++sy) {
      const long area = static_cast<long>(sx) * source_w * static_cast<long>(sy) * source_h;
      // Dividing by sx makes the errors of different widths comparable: 4 x 5 gives 2 * 1000 / 4 =
      // 500.
      const long error = std::abs(10L * sy - 12L * sx) * 1000 / sx;
      if (area > best_area || (area == best_area && error < best_error)) {
        best_area = area;
        best_error = error;
        best_x = sx;
        best_y = sy;
      }
    }
  }
  if (best_area == 0) return FitFourThree(width, height);
  Rect rect;
  rect.w = best_x * source_w;
  rect.h = best_y * source_h;
  rect.x = (width - rect.w) / 2;
  rect.y = (height - rect.h) / 2;
  return rect;
}

// source_size must be above zero. Example with 2 source and 5 output pixels: repeat is 3, wide is
// 6, and the taps give A, A, an even mix, B, B.
std::vector<Tap> AxisTaps(int source_size, int output_size) {
  // The whole-number repeat that first reaches the output size.
  const long repeat =
      std::max(1L, (static_cast<long>(output_size) + source_size - 1) / source_size);
  const long wide = repeat * source_size;  // >= output_size unless shrinking
  std::vector<Tap> taps(static_cast<std::size_t>(output_size));
  for (long i = 0; i < output_size; ++i) {
    // Centre of output pixel i in the repeated image, in 1/256 of a pixel:
    // (i + 1/2) * wide / output - 1/2, rounded.
    const long numerator = std::max(0L, (2 * i + 1) * wide - output_size);
    // numerator is twice the position, hence the doubled divisor; adding output_size rounds. In
    // the example pixel 2 has numerator 25 and position 6405 / 10 = 640, halfway between repeated
    // pixels 2 and 3.
    const long position = (numerator * 256 + output_size) / (2L * output_size);
    const long left = std::min(position >> 8, wide - 1);
    const long right = std::min(left + 1, wide - 1);
    Tap& tap = taps[static_cast<std::size_t>(i)];
    tap.first = static_cast<int>(left / repeat);
    tap.second = static_cast<int>(right / repeat);
    tap.weight = tap.first == tap.second ? 0 : static_cast<std::uint32_t>(position & 255);
    // Dropping the unused second source keeps OutputRowsOf from reporting an output row that would
    // not change.
    if (tap.weight == 0) tap.second = tap.first;
  }
  return taps;
}

void SharpScaler::Configure(int source_w, int source_h, int output_w, int output_h) {
  source_w_ = source_w;
  source_h_ = source_h;
  output_w_ = output_w;
  output_h_ = output_h;
  columns_ = AxisTaps(source_w, output_w);
  // Going from 320 to 960 stores 3 and lets WideRow skip the taps; 320 to 800 leaves a remainder
  // and stores 0.
  column_repeat_ = output_w % source_w == 0 ? output_w / source_w : 0;
  rows_ = AxisTaps(source_h, output_h);
  for (auto& row : wide_) row.assign(static_cast<std::size_t>(output_w), 0);
  wide_y_ = {-1, -1};
}

bool SharpScaler::IsConfiguredFor(int source_w, int source_h, int output_w, int output_h) const {
  return source_w == source_w_ && source_h == source_h_ && output_w == output_w_ &&
         output_h == output_h_;
}

// The taps never step back along the table, so the matching rows are contiguous and two bounds
// describe them. With 2 source rows on 5, row 0 gives [0, 3) and row 1 gives [2, 5): the blended
// row belongs to both.
std::pair<int, int> SharpScaler::OutputRowsOf(int first_source, int last_source) const {
  int first = output_h_;
  int end = 0;
  for (int y = 0; y < output_h_; ++y) {
    const Tap& tap = rows_[static_cast<std::size_t>(y)];
    const bool shows = tap.second >= first_source && tap.first <= last_source;
    if (!shows) continue;
    first = std::min(first, y);
    end = y + 1;
  }
  return first < end ? std::pair{first, end} : std::pair{0, 0};
}

const std::uint32_t* SharpScaler::WideRow(std::span<const std::uint32_t> source, int y) {
  for (std::size_t slot = 0; slot < wide_.size(); ++slot) {
    if (wide_y_[slot] == y) return wide_[slot].data();
  }
  // Output rows go down the picture, so the slot not used last is free.
  const auto slot = static_cast<std::size_t>(wide_next_);
  // The slots are refilled in turn, so a row just loaded survives one more load. Scale relies on
  // this to hold both rows of a blend.
  wide_next_ = 1 - wide_next_;
  wide_y_[slot] = y;
  const std::uint32_t* in =
      source.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(source_w_);
  std::uint32_t* wide = wide_[slot].data();
  if (column_repeat_ > 0) {
    // A whole multiple: every source pixel repeated, nothing blended.
    const auto repeat = static_cast<std::size_t>(column_repeat_);
    for (std::size_t x = 0; x < static_cast<std::size_t>(source_w_); ++x) {
      std::fill_n(wide + x * repeat, repeat, in[x]);
    }
    return wide;
  }
  for (std::size_t x = 0; x < columns_.size(); ++x) {
    const Tap& tap = columns_[x];
    const std::uint32_t a = in[tap.first];
    wide[x] = tap.weight == 0 ? a : Blend(a, in[tap.second], tap.weight);
  }
  return wide;
}

void SharpScaler::Scale(std::span<const std::uint32_t> source, int first_row, int end_row,
                        std::uint8_t* output, std::size_t output_pitch) {
  if (source.size() < static_cast<std::size_t>(source_w_) * static_cast<std::size_t>(source_h_)) {
    return;
  }
  first_row = std::max(first_row, 0);
  end_row = std::min(end_row, output_h_);
  wide_y_ = {-1, -1};  // the source changed since the last call
  const auto width = static_cast<std::size_t>(output_w_);
  for (int y = first_row; y < end_row; ++y) {
    const Tap& tap = rows_[static_cast<std::size_t>(y)];
    auto* out = reinterpret_cast<std::uint32_t*>(output + static_cast<std::size_t>(y - first_row) *
                                                              output_pitch);
    // Rows are widened first and blended vertically afterwards, so a widened row can serve the
    // next output rows too.
    const std::uint32_t* a = WideRow(source, tap.first);
    if (tap.weight == 0) {
      std::memcpy(out, a, width * sizeof(std::uint32_t));
      continue;
    }
    const std::uint32_t* b = WideRow(source, tap.second);
    for (std::size_t x = 0; x < width; ++x) out[x] = Blend(a[x], b[x], tap.weight);
  }
}

}  // namespace vpc::sdl
