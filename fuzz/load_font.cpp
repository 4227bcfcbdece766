// SPDX-License-Identifier: MIT
// LoadFont on arbitrary file bytes, in the form chosen at build time
// (FUZZ_BLANK_SPACE: the scrolling demos' form, else the editor's). The
// table it leaves must match an independent reading of the file, a stop
// must be error 100 for a record cut short or 203 for a full heap, and every
// glyph block must hold exactly its pixels (the heap is poisoned around it).
#include <cstdint>
#include <string>

#include "fuzz/font_model.h"
#include "fuzz/harness.h"
#include "kit/font.h"

namespace {

#ifdef FUZZ_BLANK_SPACE
constexpr FontForm kForm = FontForm::kWithBlankSpace;
#else
constexpr FontForm kForm = FontForm::kAsStored;
#endif

void CheckGlyph(int code, const fuzz::ModelGlyph& want) {
  const GlyphEntry& got = *FontEntry(code);
  const std::string which = "code " + std::to_string(code);
  if ((got.loaded == 1) != want.loaded) fuzz::Fail(which + ": loaded flag differs");
  if (!want.loaded) return;
  if (got.width != want.width || got.height != want.height) fuzz::Fail(which + ": size differs");
  for (std::size_t i = 0; i < want.pixels.size(); ++i) {
    if (got.pixels[i] != want.pixels[i]) fuzz::Fail(which + ": pixel differs");
  }
}

void CheckBlankSpace(const fuzz::FontModel& model) {
  const GlyphEntry& space = *FontEntry(' ');
  const fuzz::ModelGlyph& letter_a = model.glyphs['A' - kFirstCode];
  const std::uint8_t width = letter_a.loaded ? letter_a.width : 0;
  const std::uint8_t height = letter_a.loaded ? letter_a.height : 0;
  if (space.loaded != 1 || space.width != width || space.height != height) {
    fuzz::Fail("blank space glyph has the wrong size");
  }
  for (int i = 0; i < width * height; ++i) {
    if (space.pixels[i] != 0) fuzz::Fail("blank space glyph is not blank");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHarness();
  const std::span<const std::uint8_t> file(data, size);
  fuzz::WriteScratchFile("FUZZ.GLY", file);
  const fuzz::FontModel model = fuzz::ReadFontModel(file, fuzz::HeapCapacity());
  const std::optional<int> ended =
      fuzz::RunGuarded([] { LoadFont(fuzz::ScratchPath("FUZZ"), kForm); });
  if (!ended) {
    if (model.truncated) fuzz::Fail("a record cut short loaded without error 100");
    for (int code = kFirstCode; code <= kLastCode; ++code) {
      if (code == ' ' && kForm == FontForm::kWithBlankSpace && !model.glyphs[0].loaded) {
        CheckBlankSpace(model);
      } else {
        CheckGlyph(code, model.glyphs[static_cast<std::size_t>(code - kFirstCode)]);
      }
    }
  } else if (*ended == 100) {
    if (!model.truncated) fuzz::Fail("error 100 for a complete file");
  } else if (*ended == 203) {
    if (!model.heap_may_fill) fuzz::Fail("error 203 with room left on the heap");
  } else {
    fuzz::Fail("LoadFont ended with exit code " + std::to_string(*ended));
  }
  fuzz::ResetFont();
  return 0;
}
