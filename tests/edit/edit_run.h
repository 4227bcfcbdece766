// SPDX-License-Identifier: MIT
// Runs `scrollkit edit --headless` on a small font in a fresh folder, and
// glyedit on the same font for the edits it can make too.
#pragma once

#include <string>
#include <vector>

#include "tests/support/run.h"

namespace edittest {

namespace fs = std::filesystem;
using sktest::GlyphRecord;

inline const std::string kFontFile = "MyFont.GLY";
inline const std::string kPaletteFile = "MyFont.PAL";

// Entry i is (i % 64, (i + 1) % 64, (i + 2) % 64), except entry 1 = (10, 20, 30).
std::vector<std::uint8_t> TestPalette();
// "A" 4x4 with two regions of colour 0 and one of 5, "B" 3x3 numbered from 20.
std::vector<GlyphRecord> BaseFont();
GlyphRecord BaseA();
GlyphRecord BaseB();

struct EditRun {
  sktest::RunResult result;
  std::string Status() const;  // the last "status: " line
};

// A folder with MyFont.GLY and MyFont.PAL, the script beside them, and the
// state folder (XDG_STATE_HOME) for the recovery copies.
class EditFolder {
 public:
  explicit EditFolder(const std::vector<std::uint8_t>& font,
                      const std::vector<std::uint8_t>& palette = TestPalette());
  explicit EditFolder(const std::vector<GlyphRecord>& font = BaseFont())
      : EditFolder(sktest::FontFileBytes(font)) {}

  // scrollkit edit [FILE] --headless --script SCRIPT [--png PNG]
  EditRun Edit(const std::string& script, const std::string& png = "",
               const std::string& file = kFontFile) const;
  // scrollkit run --headless --keys KEYS glyedit MyFont
  sktest::RunResult Glyedit(const std::string& keys) const;

  const fs::path& Work() const { return work_; }
  fs::path State() const { return root_.path() / "state"; }
  fs::path ScriptFile() const { return root_.path() / "script.txt"; }
  std::vector<std::uint8_t> Font() const { return sktest::ReadBytes(work_ / kFontFile); }
  std::vector<std::uint8_t> Palette() const { return sktest::ReadBytes(work_ / kPaletteFile); }
  std::vector<std::string> Listing() const;       // the names in the work folder, sorted
  std::vector<std::string> StateListing() const;  // in the scrollkit state folder

 private:
  sktest::TempDir root_;
  fs::path work_;
};

// The command line and environment of a headless edit, for a run in the background.
std::vector<std::string> EditArgs(const EditFolder& folder);

}  // namespace edittest
