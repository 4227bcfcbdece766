// SPDX-License-Identifier: MIT
// The walk of the asset image that linked and pingpong carry, on arbitrary
// images: LoadLinkedFont must read only inside the font image (the rest of
// the image is poisoned while it walks), keep the complete records before
// one that would run past the end, and give a missing space the blank glyph;
// LoadLinkedPalette must read only the palette image.
//
// Input: a 16-bit little-endian font image length F, then the image.
#include <algorithm>
#include <cstdint>
#include <string>

#include "demos/linked_assets.h"
#include "fuzz/font_model.h"
#include "fuzz/harness.h"
#include "kit/font.h"
#include "kit/screen.h"
#include "vpc/core/machine.h"

#if defined(__SANITIZE_ADDRESS__)
#define FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUZZ_ASAN 1
#endif
#endif
#ifdef FUZZ_ASAN
#include <sanitizer/asan_interface.h>
#define FUZZ_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define FUZZ_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#endif
#ifndef FUZZ_POISON
#define FUZZ_POISON(address, size) ((void)(address), (void)(size))
#define FUZZ_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

// The image the loaders read. The programs link a read-only one made at build
// time; here it is filled from each input (the loaders see only these names).
constexpr std::size_t kImageCapacity = 70000;
alignas(8) std::uint8_t LinkedAssets[kImageCapacity];
std::size_t LinkedAssetsBytes;
std::size_t LinkedAssetsFontBytes;

namespace {

// The font image up to the end of its last record that fits in it.
std::span<const std::uint8_t> CompleteRecords(std::span<const std::uint8_t> font) {
  std::size_t at = kSignatureBytes;
  while (at < font.size() && font.size() - at >= 3) {
    const std::size_t bytes = std::size_t{font[at + 1]} * font[at + 2];
    if (bytes > font.size() - at - 3) break;
    at += 3 + bytes;
  }
  return font.first(std::min(at, font.size()));
}

void CheckFont(const fuzz::FontModel& model) {
  for (int code = kFirstCode + 1; code <= kLastCode; ++code) {
    const fuzz::ModelGlyph& want = model.glyphs[static_cast<std::size_t>(code - kFirstCode)];
    const GlyphEntry& got = *FontEntry(code);
    if ((got.loaded == 1) != want.loaded)
      fuzz::Fail("loaded flag differs, code " + std::to_string(code));
    if (!want.loaded) continue;
    if (got.width != want.width || got.height != want.height) fuzz::Fail("glyph size differs");
    if (!std::equal(want.pixels.begin(), want.pixels.end(), got.pixels))
      fuzz::Fail("pixels differ");
  }
  const GlyphEntry& space = *FontEntry(' ');
  const fuzz::ModelGlyph& want_space = model.glyphs[0];
  const fuzz::ModelGlyph& letter_a = model.glyphs['A' - kFirstCode];
  if (space.loaded != 1) fuzz::Fail("no space glyph");
  if (want_space.loaded) {
    if (space.width != want_space.width || space.height != want_space.height ||
        !std::equal(want_space.pixels.begin(), want_space.pixels.end(), space.pixels)) {
      fuzz::Fail("the space record was not kept");
    }
  } else {
    const std::uint8_t width = letter_a.loaded ? letter_a.width : 0;
    const std::uint8_t height = letter_a.loaded ? letter_a.height : 0;
    if (space.width != width || space.height != height)
      fuzz::Fail("blank space has the wrong size");
    for (int i = 0; i < width * height; ++i) {
      if (space.pixels[i] != 0) fuzz::Fail("blank space is not blank");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHarness();
  if (size < 2 || size - 2 > kImageCapacity) return 0;
  const std::size_t image_bytes = size - 2;
  const std::size_t font_bytes = std::size_t{data[0]} | std::size_t{data[1]} << 8;
  FUZZ_UNPOISON(LinkedAssets, kImageCapacity);
  std::copy_n(data + 2, image_bytes, LinkedAssets);
  LinkedAssetsBytes = image_bytes;
  LinkedAssetsFontBytes = font_bytes;
  const std::size_t font_end = std::min(font_bytes, image_bytes);

  // The walk may touch nothing after the font image.
  FUZZ_POISON(LinkedAssets + font_end, kImageCapacity - font_end);
  const std::span<const std::uint8_t> font(data + 2, font_end);
  const fuzz::FontModel model = fuzz::ReadFontModel(CompleteRecords(font), fuzz::HeapCapacity());
  const std::optional<int> font_end_code = fuzz::RunGuarded([] { LoadLinkedFont(); });
  if (!font_end_code) {
    CheckFont(model);
  } else if (*font_end_code != 203 || !model.heap_may_fill) {
    fuzz::Fail("LoadLinkedFont ended with exit code " + std::to_string(*font_end_code));
  }
  fuzz::ResetFont();

  // The palette read may touch only the palette image.
  FUZZ_UNPOISON(LinkedAssets, kImageCapacity);
  FUZZ_POISON(LinkedAssets, font_end);
  FUZZ_POISON(LinkedAssets + image_bytes, kImageCapacity - image_bytes);
  std::fill(std::begin(Palette), std::end(Palette), std::uint8_t{0});
  if (fuzz::RunGuarded([] { LoadLinkedPalette(); })) fuzz::Fail("LoadLinkedPalette stopped");
  const std::size_t palette_bytes = std::min<std::size_t>(kPaletteBytes, image_bytes - font_end);
  for (std::size_t i = 0; i < kPaletteBytes; ++i) {
    const std::uint8_t want = i < palette_bytes ? data[2 + font_end + i] : 0;
    if (Palette[i] != want) fuzz::Fail("Palette differs from the palette image");
    if (vpc::State().dac[i] != (want & 63)) fuzz::Fail("DAC differs from the palette image");
  }
  FUZZ_UNPOISON(LinkedAssets, kImageCapacity);
  return 0;
}
