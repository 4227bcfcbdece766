// SPDX-License-Identifier: MIT
#include "fuzz/font_model.h"

#include <algorithm>

#include "kit/font.h"

namespace fuzz {

namespace {

// Reading starts after the signature without looking at it; IsCanonicalFontFile is what compares
// its bytes.
constexpr std::size_t kHeader = kSignatureBytes;
// First-fit allocation leaves at most one gap before each live block and
// one after the last, each too small for the request that failed; a block
// costs at most this much beyond its size.
constexpr std::size_t kGaps = kFontCodes + 2;
constexpr std::size_t kBlockOverhead = 32;

// Errs towards true: a request of 64 bytes counts as certain to fit once the free room reaches 96
// times kGaps. An empty request cannot fail, and live bytes beyond the heap size give a room of 0
// instead of wrapping round.
bool HeapMayFill(std::size_t live, std::size_t request, std::size_t heap_bytes) {
  if (request == 0) return false;
  const std::size_t room = heap_bytes > live ? heap_bytes - live : 0;
  return room < kGaps * (request + kBlockOverhead);
}

}  // namespace

// A file no longer than the signature gives an empty model that is not truncated.
FontModel ReadFontModel(std::span<const std::uint8_t> file, std::size_t heap_bytes) {
  FontModel model;
  std::size_t live = 0;  // bytes of the glyphs loaded so far
  std::size_t at = kHeader;
  while (at < file.size()) {
    if (file.size() - at < 3) {
      model.truncated = true;
      return model;
    }
    const std::uint8_t code = file[at];
    const std::uint8_t width = file[at + 1];
    const std::uint8_t height = file[at + 2];
    const std::size_t bytes = std::size_t{width} * height;
    at += 3;
    if (code >= kFirstCode && code <= kLastCode) {
      ModelGlyph& glyph = model.glyphs[code - kFirstCode];
      // A repeated code replaces its glyph: the old block is taken off before the new request is
      // judged. Its pixels are complete here, since a cut record ends the reading.
      if (glyph.loaded) live -= glyph.pixels.size();
      if (HeapMayFill(live, bytes, heap_bytes)) model.heap_may_fill = true;
      glyph.loaded = true;
      glyph.width = width;
      glyph.height = height;
      glyph.pixels.clear();
      live += bytes;
    }
    // Codes outside the table are measured and skipped too, so a cut in one of them also
    // truncates. A table glyph cut here stays loaded, with its size but no pixels.
    if (file.size() - at < bytes) {
      model.truncated = true;
      return model;
    }
    if (code >= kFirstCode && code <= kLastCode) {
      model.glyphs[code - kFirstCode].pixels.assign(
          file.begin() + static_cast<std::ptrdiff_t>(at),
          file.begin() + static_cast<std::ptrdiff_t>(at + bytes));
    }
    at += bytes;
    ++model.records;
  }
  // With no space but a letter A, one more request of A's size is judged, such as 128 bytes for 8
  // x 16.
  const ModelGlyph& space = model.glyphs[0];
  const ModelGlyph& letter_a = model.glyphs['A' - kFirstCode];
  if (!space.loaded && letter_a.loaded &&
      HeapMayFill(live, std::size_t{letter_a.width} * letter_a.height, heap_bytes)) {
    model.heap_may_fill = true;
  }
  return model;
}

bool IsCanonicalFontFile(std::span<const std::uint8_t> file) {
  if (file.size() < kHeader || !std::equal(file.begin(), file.begin() + kHeader, FontSignature)) {
    return false;
  }
  // Starting one below the first code lets that code pass, while the comparison with <= refuses
  // repeats as well as descending codes.
  int last_code = kFirstCode - 1;
  std::size_t at = kHeader;
  while (at < file.size()) {
    if (file.size() - at < 3) return false;
    const int code = file[at];
    const std::size_t bytes = std::size_t{file[at + 1]} * file[at + 2];
    if (code <= last_code || code > kLastCode) return false;
    last_code = code;
    at += 3;
    if (file.size() - at < bytes) return false;
    at += bytes;
  }
  return true;
}

}  // namespace fuzz
