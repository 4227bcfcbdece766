// SPDX-License-Identifier: MIT
#include "tests/runner/simple_model.h"

#include <algorithm>

namespace sktest {

std::array<ModelGlyph, 256> LoadModelFont(const std::vector<GlyphRecord>& records) {
  std::array<ModelGlyph, 256> font;
  for (const GlyphRecord& record : records) {
    if (record.code < 32 || record.code > 93) continue;
    font[record.code] = {true, record.width, record.height, record.pixels};
  }
  // The space is settled after the last record, so an "A" found late in the file still gives its
  // size.
  if (!font[' '].loaded) {
    const ModelGlyph& a = font['A'];
    const int width = a.loaded ? a.width : 0;
    const int height = a.loaded ? a.height : 0;
    font[' '] = {true, width, height,
                 std::vector<std::uint8_t>(static_cast<std::size_t>(width * height))};
  }
  return font;
}

SimpleModel::SimpleModel(const std::vector<GlyphRecord>& records, std::string_view text)
    : font_(LoadModelFont(records)), text_(text) {}

void SimpleModel::Frame() {
  ++frame_;
  // The copy runs across row ends: byte r * 320 + 317 takes byte (r + 1) * 320, so a pixel that
  // leaves on the left comes back on the right one row higher.
  std::copy(strip_.begin() + 3, strip_.end(), strip_.begin());
  std::fill(strip_.end() - 3, strip_.end(), std::uint8_t{0});
  for (int x = 317; x <= 319; ++x) {
    // The cursor moves before the write, so the first column fed is 2, not 1.
    Advance();
    Emit(x);
  }
}

void SimpleModel::Advance() {
  const ModelGlyph& glyph =
      font_[static_cast<unsigned char>(text_[static_cast<std::size_t>(position_ - 1)])];
  ++column_;
  // Column width + 1 is the gap. A character without a glyph has width 0 and so takes one column.
  if (column_ > glyph.width + 1) {
    column_ = 1;
    position_ = position_ == static_cast<int>(text_.size()) ? 1 : position_ + 1;
  }
}

void SimpleModel::Emit(int x) {
  fed_.push_back({frame_, x, position_, column_});
  const ModelGlyph& glyph =
      font_[static_cast<unsigned char>(text_[static_cast<std::size_t>(position_ - 1)])];
  // Without a glyph the column keeps what the shift moved in; not even a gap is cleared.
  if (!glyph.loaded) return;
  for (int r = 0; r < std::min(glyph.height, kSimpleRows); ++r) {
    const std::size_t at = static_cast<std::size_t>(r * 320 + x);
    strip_[at] = column_ == glyph.width + 1
                     ? 0
                     : glyph.pixels[static_cast<std::size_t>(r * glyph.width + column_ - 1)];
  }
}

}  // namespace sktest
