// SPDX-License-Identifier: MIT
// The editor, glyedit, run whole inside the harness on an arbitrary font and
// an arbitrary key sequence, saving included, in the scratch folder.
//
// Input: a 16-bit little-endian count K, then K keys of two bytes each
// (character, scan code; the pair 0, 0 is Ctrl+Break), then the font file.
// The palette file is a fixed valid one. A stop must be a normal end, the
// stop for lack of keys, Ctrl+Break, or a load failure that the font
// explains; every save must give a well-formed font file with the same
// glyphs and sizes, and no temporary file may be left behind.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "fuzz/font_model.h"
#include "fuzz/harness.h"
#include "kit/font.h"
#include "vpc/core/machine.h"
#include "vpc/pc.h"

void RunProgram();

namespace {

constexpr std::size_t kMaxKeys = 512;
// Bounds the pixels that all redraws of one input may write: a 255 x 255
// glyph at zoom 255 takes minutes to draw, which is slow, not wrong.
constexpr std::uint64_t kPixelBudget = 4'000'000;

std::vector<vpc::Keystroke> DecodeKeys(std::span<const std::uint8_t> bytes) {
  std::vector<vpc::Keystroke> keys;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const bool is_break = bytes[i] == 0 && bytes[i + 1] == 0;
    keys.push_back({bytes[i], bytes[i + 1], is_break});
  }
  return keys;
}

// Follows the editor's reads over the key bytes the way its loop takes them
// (an extended key is 0, then its scan code; Home takes one more) to bound
// the zoom of every redraw, and cuts the keys where the budget runs out.
std::size_t KeysWithinBudget(const std::vector<vpc::Keystroke>& keys, std::uint32_t largest_glyph) {
  std::vector<std::pair<std::uint8_t, std::size_t>> reads;  // byte, key it came from
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (keys[k].is_break) break;
    reads.push_back({keys[k].character, k});
    if (keys[k].character == 0) reads.push_back({keys[k].scan, k});
  }
  std::uint8_t zoom = 3;
  std::uint64_t pixels = 0;
  std::size_t next = 1;  // read 0 is the help screen's key
  const auto cost = [&] {
    const std::uint64_t cell = std::uint64_t{zoom} + 1;
    return cell * cell * largest_glyph + 4 * 65536;
  };
  pixels += cost();
  while (next < reads.size()) {
    std::uint8_t key = reads[next].first;
    std::size_t last = reads[next++].second;
    bool extended = false;
    if (key == 0) {
      if (next == reads.size()) break;
      extended = true;
      key = reads[next].first;
      last = reads[next++].second;
    }
    if (key == '+') ++zoom;
    if (key == '-') --zoom;
    if (extended && key == 71 && next < reads.size()) last = reads[next++].second;
    pixels += cost();
    if (pixels > kPixelBudget) return last;
    if (key == 27) break;
  }
  return keys.size();
}

void ResetEditor() {
  FontName.clear();
  std::fill(std::begin(SavedPalette), std::end(SavedPalette), std::uint8_t{0});
  std::fill(std::begin(Palette), std::end(Palette), std::uint8_t{0});
  CurrentCode = CurrentColour = Zoom = LastKey = 0;
  CursorColumn = CursorRow = 0;
  LightColours = ExtendedKey = UnsavedChanges = false;
  // A key whose scan code is still pending is read away.
  vpc::SetKeyScript({});
  while (pc::KeyPressed()) pc::ReadKey();
}

std::vector<std::uint8_t> FixedPalette() {
  std::vector<std::uint8_t> palette(768);
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i % 64);
  return palette;
}

void CheckSavedFont(const std::vector<std::uint8_t>& saved, const fuzz::FontModel& loaded) {
  if (!fuzz::IsCanonicalFontFile(saved)) fuzz::Fail("the saved font file is not well formed");
  const fuzz::FontModel model = fuzz::ReadFontModel(saved, fuzz::HeapCapacity());
  for (std::size_t i = 0; i < model.glyphs.size(); ++i) {
    const fuzz::ModelGlyph& got = model.glyphs[i];
    const fuzz::ModelGlyph& want = loaded.glyphs[i];
    if (got.loaded != want.loaded || got.width != want.width || got.height != want.height) {
      fuzz::Fail("the saved font has other glyphs than the loaded one");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHarness();
  if (size < 2) return 0;
  const std::size_t key_bytes = std::min<std::size_t>(
      {std::size_t{data[0]} | std::size_t{data[1]} << 8, kMaxKeys, (size - 2) / 2});
  const std::span<const std::uint8_t> font(data + 2 + 2 * key_bytes, size - 2 - 2 * key_bytes);
  std::vector<vpc::Keystroke> keys = DecodeKeys({data + 2, 2 * key_bytes});

  const fuzz::FontModel model = fuzz::ReadFontModel(font, fuzz::HeapCapacity());
  std::uint32_t largest = 0;
  for (const fuzz::ModelGlyph& glyph : model.glyphs) {
    largest = std::max<std::uint32_t>(largest, std::uint32_t{glyph.width} * glyph.height);
  }
  keys.resize(KeysWithinBudget(keys, largest));

  fuzz::ClearScratch();
  fuzz::WriteScratchFile("FUZZ.PAL", FixedPalette());
  fuzz::WriteScratchFile("FUZZ.GLY", font);
  static char program[] = "glyedit";
  static std::string argument = fuzz::ScratchPath("FUZZ");
  static char* argv[] = {program, argument.data(), nullptr};
  vpc::SetCommandLine(2, argv);
  vpc::SetKeyScript(keys);

  const std::optional<int> ended = fuzz::RunGuarded([] { RunProgram(); });
  const int code = ended.value_or(0);
  if (code == 100) {
    if (!model.truncated) fuzz::Fail("error 100 for a complete font file");
  } else if (code == 203) {
    if (!model.heap_may_fill) fuzz::Fail("error 203 with room left on the heap");
  } else if (code != 0 && code != 124 && code != 255) {
    fuzz::Fail("the editor ended with exit code " + std::to_string(code));
  }
  const std::vector<std::string> files = fuzz::ScratchFiles();
  if (files != std::vector<std::string>{"FUZZ.GLY", "FUZZ.PAL"}) {
    fuzz::Fail("the scratch folder holds other files than the font and palette");
  }
  const std::vector<std::uint8_t> after = fuzz::ReadScratchFile("FUZZ.GLY");
  if (!std::equal(after.begin(), after.end(), font.begin(), font.end())) {
    CheckSavedFont(after, model);
  }
  fuzz::ResetFont();
  ResetEditor();
  return 0;
}
