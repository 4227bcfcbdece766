// SPDX-License-Identifier: MIT
// What simple's strip must hold after each frame, worked out here from the
// rules of the strip scroller, independently of the kit: the font as the
// demo form of the loader leaves it, the text cursor, the column feeder and
// the 3-byte shift.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tests/support/run.h"

namespace sktest {

inline constexpr std::string_view kSimpleText =
    "HMM... THAT IS SIMPLE SCROLLING. AS U SEE....  IT USE FONT000.GLY TO PLAY              ";
inline constexpr int kSimpleRows = 40;
inline constexpr int kSimpleStripBytes = kSimpleRows * 320;

struct ModelGlyph {
  bool loaded = false;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// The glyphs after loading `records` in order; codes outside 32..93 get none,
// and a missing space gets a blank glyph of "A"'s size (0 x 0 without "A").
std::array<ModelGlyph, 256> LoadModelFont(const std::vector<GlyphRecord>& records);

// One column the feeder wrote: in frame `frame`, strip column `x` received
// column `column` of the character at 1-based `position` of the text.
struct FedColumn {
  int frame;
  int x;
  int position;
  int column;
};

class SimpleModel {
 public:
  explicit SimpleModel(const std::vector<GlyphRecord>& records,
                       std::string_view text = kSimpleText);
  void Frame();
  const std::vector<std::uint8_t>& strip() const { return strip_; }
  const std::vector<FedColumn>& fed() const { return fed_; }
  const ModelGlyph& Glyph(char c) const { return font_[static_cast<unsigned char>(c)]; }

 private:
  void Advance();
  void Emit(int x);

  std::array<ModelGlyph, 256> font_;
  std::string_view text_;
  std::vector<std::uint8_t> strip_ = std::vector<std::uint8_t>(kSimpleStripBytes);
  int position_ = 1;
  int column_ = 1;
  int frame_ = 0;
  std::vector<FedColumn> fed_;
};

}  // namespace sktest
