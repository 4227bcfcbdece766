// SPDX-License-Identifier: MIT
// The editor's font model: every shape of font file comes back byte for byte
// when saved untouched, and the history undoes and redoes every change.
#include "tools/fontmodel/font_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run.h"
#include "tools/shared/failure.h"

namespace {

namespace fs = std::filesystem;
using sktest::GlyphRecord;

// Names parameterised cases by their `name` field.
struct ByName {
  // A template, because the two suites here have different case types; it needs only a `name`
  // field. GoogleTest accepts letters, digits and underscores in such names and wants each one
  // unique in its suite.
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param_info) const {
    return param_info.param.name;
  }
};

// 256 entries of three components, each in 0..63. Byte i holds i % 64, so byte 3 is 3 and byte 700
// is 60; the palette tests below must pick other values to make a real change.
std::vector<std::uint8_t> Palette768() {
  std::vector<std::uint8_t> palette(768);
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i % 64);
  return palette;
}

// Has no field for an expected result: the input bytes are what a save must give back.
struct ShapeCase {
  std::string name;
  std::vector<std::uint8_t> font;
};

// A font of about 1 MiB: 16 glyphs of 255x255 (each about 64 KiB).
std::vector<std::uint8_t> MebibyteFont() {
  std::vector<GlyphRecord> records;
  for (int i = 0; i < 16; ++i) {
    // 255 is the most a width or height byte can hold. With 3 bytes before each glyph's 65025
    // pixels and the 20-byte head, the file comes to 16 * 65028 + 20 = 1040468 bytes.
    GlyphRecord glyph{static_cast<std::uint8_t>(40 + i), 255, 255, {}};
    glyph.pixels.resize(255 * 255);
    // The pattern repeats after 251 pixels, which is no divisor of the row length 255, so
    // neighbouring rows differ, and i shifts it from glyph to glyph. A mixed-up row or record
    // would therefore show in the comparison.
    for (std::size_t p = 0; p < glyph.pixels.size(); ++p)
      glyph.pixels[p] = static_cast<std::uint8_t>((p * 7 + static_cast<std::size_t>(i)) % 251);
    records.push_back(std::move(glyph));
  }
  return sktest::FontFileBytes(records);
}

std::vector<ShapeCase> ShapeCases() {
  std::vector<ShapeCase> cases;
  // These fonts are read from the build folder when the cases are put together, so they have to be
  // built before this program starts.
  for (const char* name : {"FONT000", "FONT003", "FONT005", "FONT010", "FONT018", "FONT099"}) {
    cases.push_back({std::string("PackFont") + name,
                     sktest::ReadBytes(sktest::BuildDir() / (std::string(name) + ".GLY"))});
  }
  std::vector<std::uint8_t> custom_head = sktest::FontFileBytes(
      {sktest::NumberedGlyph('A', 3, 2, 1), sktest::NumberedGlyph('B', 2, 2, 9)});
  // Overwrites the whole 20-byte head with 200 to 219, so a save that wrote a standard head
  // instead of the one it read would fail.
  for (std::size_t i = 0; i < 20; ++i) custom_head[i] = static_cast<std::uint8_t>(200 + i);
  cases.push_back({"CustomHead", custom_head});
  cases.push_back({"RepeatedCodes", sktest::FontFileBytes({sktest::NumberedGlyph('A', 3, 2, 1),
                                                           sktest::NumberedGlyph('B', 1, 1, 5),
                                                           sktest::NumberedGlyph('A', 2, 2, 7)})});
  // The codes run 90, 200, 33, 0. A save that sorted the records or left out unusual codes would
  // not give the same file.
  cases.push_back({"CodesOutOfOrderAndOutsideTheProgramsRange",
                   sktest::FontFileBytes(
                       {sktest::NumberedGlyph('Z', 2, 1, 1), sktest::NumberedGlyph(200, 1, 2, 3),
                        sktest::NumberedGlyph('!', 1, 1, 4), sktest::NumberedGlyph(0, 2, 2, 6)})});
  // With either side zero a record has no pixel bytes and is just its code, width and height.
  cases.push_back({"WidthZeroAndHeightZeroGlyphs",
                   sktest::FontFileBytes({{'C', 0, 5, {}}, {'D', 4, 0, {}}, {'E', 0, 0, {}}})});
  cases.push_back({"HeadOnly", sktest::FontFileBytes({})});
  // Three bytes cannot fill the 20-byte head, yet such a file opens as a font without glyphs and
  // has to come back at its own length; the same holds for the empty file below.
  cases.push_back({"ShorterThanItsHead", {0xFE, 'G', 'L'}});
  cases.push_back({"EmptyFile", {}});
  cases.push_back({"MebibyteFont", MebibyteFont()});
  return cases;
}

class UntouchedSave : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(UntouchedSave, GivesTheSameBytes) {
  const ShapeCase& c = GetParam();
  fontmodel::FontModel model =
      fontmodel::FontModel::FromBytes(c.font, "F.GLY", Palette768(), "F.PAL");
  EXPECT_EQ(model.FontBytes(), c.font);
  const sktest::TempDir dir;
  // The folder is new and empty, so the missing F.PAL afterwards shows that Save did not write it.
  model.Save(dir / "F.GLY", dir / "F.PAL");
  EXPECT_EQ(sktest::ReadBytes(dir / "F.GLY"), c.font);
  // An unchanged palette is not written.
  EXPECT_FALSE(fs::exists(dir / "F.PAL"));
}

TEST_P(UntouchedSave, GivesTheSameBytesAfterEditsAreUndone) {
  const ShapeCase& c = GetParam();
  fontmodel::FontModel model =
      fontmodel::FontModel::FromBytes(c.font, "F.GLY", Palette768(), "F.PAL");
  for (int code = 0; code < 256; ++code) {
    const fontlib::GlyphRecord* glyph = model.Glyph(code);
    // Codes without a glyph and glyphs without pixels are passed over; front() on an empty vector
    // would be undefined.
    if (glyph == nullptr || glyph->pixels.empty()) continue;
    std::vector<std::uint8_t> pixels = glyph->pixels;
    // Adding 1 changes any value, since 255 wraps to 0, so each of these steps is a real change.
    pixels.front() = static_cast<std::uint8_t>(pixels.front() + 1);
    model.Apply(model.SetPixels(code, pixels));
  }
  // These steps run on every shape, so "A" may be replaced or added, and "B" may be missing, as in
  // HeadOnly. The history has to undo each case alike.
  model.Apply(model.PutGlyph('A', 5, 5, {}));
  model.Apply(model.RemoveGlyph('B'));
  model.Apply(model.PutGlyph(7, 1, 1, {9}));
  fontlib::Palette palette = model.palette();
  // Bytes 5 and 700 held 5 and 60, so both new values differ, one near the start of the palette
  // and one near its end.
  palette[5] = 63;
  palette[700] = 1;
  model.Apply(model.SetPalette(palette));
  EXPECT_TRUE(model.Modified());
  // Undo returns false once no step is left, which ends the loop at the state the model was opened
  // in.
  while (model.Undo()) {
  }
  EXPECT_FALSE(model.Modified());
  EXPECT_FALSE(model.PaletteModified());
  EXPECT_EQ(model.FontBytes(), c.font);
  const std::vector<std::uint8_t> original_palette = Palette768();
  EXPECT_EQ(model.PaletteBytes(), original_palette);
}

INSTANTIATE_TEST_SUITE_P(Shapes, UntouchedSave, ::testing::ValuesIn(ShapeCases()), ByName());

// "A" is there twice with different widths, 3 in the first record and 2 in the last, so the width
// alone tells which record Glyph('A') found.
class FontModelHistory : public ::testing::Test {
 protected:
  fontmodel::FontModel model_ =
      fontmodel::FontModel::FromBytes(sktest::FontFileBytes({sktest::NumberedGlyph('A', 3, 2, 1),
                                                             sktest::NumberedGlyph('B', 2, 2, 9),
                                                             sktest::NumberedGlyph('A', 2, 1, 20)}),
                                      "F.GLY", Palette768(), "F.PAL");
};

TEST_F(FontModelHistory, TheLastRecordOfACodeIsItsGlyphAndTheOneEdited) {
  EXPECT_EQ(model_.Glyph('A')->width, 2);
  std::vector<std::uint8_t> pixels = {5, 6};
  model_.Apply(model_.SetPixels('A', pixels));
  // The first "A" keeps its numbered pixels 1 to 6; the edit went to record 2 only.
  EXPECT_EQ(model_.file().records[0].pixels, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(model_.file().records[2].pixels, pixels);
}

TEST_F(FontModelHistory, UndoAndRedoCrossGlyphSwitchesAndStructuralChanges) {
  const std::vector<std::uint8_t> before = model_.FontBytes();
  model_.Apply(model_.SetPixels('B', std::vector<std::uint8_t>{0, 0, 0, 0}));
  model_.Apply(model_.RemoveGlyph('A'));
  EXPECT_FALSE(model_.HasGlyph('A'));
  // Removing a code takes out all its records: both of "A" go and only "B" is left.
  EXPECT_EQ(model_.file().records.size(), 1u);
  model_.Apply(model_.PutGlyph('C', 1, 1, {4}));
  const std::vector<std::uint8_t> after = model_.FontBytes();
  // Three changes were applied, so three undos succeed and a fourth returns false. The first takes
  // "C" away, the second brings back both records of "A", the third restores the pixels of "B".
  ASSERT_TRUE(model_.Undo());
  ASSERT_TRUE(model_.Undo());
  EXPECT_EQ(model_.Glyph('A')->width, 2);  // both records of A are back, in place
  ASSERT_TRUE(model_.Undo());
  EXPECT_FALSE(model_.Undo());
  EXPECT_EQ(model_.FontBytes(), before);
  while (model_.Redo()) {
  }
  EXPECT_EQ(model_.FontBytes(), after);
}

TEST_F(FontModelHistory, ANewCodeGoesInAscendingPlace) {
  // Uses a model of its own, opened without a palette, because the fixture's codes are not in
  // ascending order and would not show where a new one belongs.
  fontmodel::FontModel model = fontmodel::FontModel::FromFontBytes(
      sktest::FontFileBytes(
          {sktest::NumberedGlyph('A', 1, 1, 1), sktest::NumberedGlyph('C', 1, 1, 2)}),
      "F.GLY");
  model.Apply(model.PutGlyph('B', 1, 1, {3}));
  EXPECT_EQ(model.FontBytes(), sktest::FontFileBytes({sktest::NumberedGlyph('A', 1, 1, 1),
                                                      sktest::NumberedGlyph('B', 1, 1, 3),
                                                      sktest::NumberedGlyph('C', 1, 1, 2)}));
}

TEST_F(FontModelHistory, SavedStateIsKnownAgainAfterUndoAndRedo) {
  model_.Apply(model_.SetPixels('B', std::vector<std::uint8_t>{1, 1, 1, 1}));
  model_.MarkSaved();
  EXPECT_FALSE(model_.Modified());
  // Undoing past the save counts as a change too, because the model now differs from what was
  // marked as saved.
  model_.Undo();
  EXPECT_TRUE(model_.Modified());
  model_.Redo();
  EXPECT_FALSE(model_.Modified());
  model_.Undo();
  model_.Apply(model_.SetPixels('B', std::vector<std::uint8_t>{1, 1, 1, 1}));
  EXPECT_TRUE(model_.Modified());  // the same pixels by another way: a new revision
}

TEST_F(FontModelHistory, ChangedPaletteIsSavedWithTheFontAsOneSet) {
  fontlib::Palette palette = model_.palette();
  palette[3] = 62;
  model_.Apply(model_.SetPalette(palette));
  const sktest::TempDir dir;
  model_.Save(dir / "F.GLY", dir / "F.PAL");
  EXPECT_EQ(sktest::ReadBytes(dir / "F.PAL"), model_.PaletteBytes());
  // Only the palette changed, yet the font file is written as well, into a folder that did not
  // have it.
  EXPECT_EQ(sktest::ReadBytes(dir / "F.GLY"), model_.FontBytes());
  EXPECT_FALSE(model_.Modified());
}

// `message` is the full text of the failure, beginning with the file name handed to the model.
struct BadInputCase {
  std::string name;
  std::vector<std::uint8_t> font;
  std::vector<std::uint8_t> palette;
  std::string message;
};

class FontModelBadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(FontModelBadInput, IsRefusedWithTheFileAndTheReason) {
  const BadInputCase& c = GetParam();
  // Caught by hand so that the text can be compared. An exception of another type passes this
  // handler, and GoogleTest reports it as a failure.
  try {
    fontmodel::FontModel::FromBytes(c.font, "F.GLY", c.palette, "F.PAL");
    FAIL() << "accepted";
  } catch (const tools::Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), c.message);
  }
}

std::vector<BadInputCase> BadInputCases() {
  // 3x2 needs 6 pixel bytes and the last is dropped, hence "5 of 6". The record starts right after
  // the head, at byte 20.
  std::vector<std::uint8_t> cut = sktest::FontFileBytes({sktest::NumberedGlyph('A', 3, 2, 1)});
  cut.pop_back();
  // Just a head, a code and a width, so the file ends before the height byte. The palette row in
  // the table pairs a good font with 767 bytes, one too few, so that the palette alone is to
  // blame.
  std::vector<std::uint8_t> two = sktest::FontFileBytes({});
  two.push_back('A');
  two.push_back(3);
  return {
      {"RecordCutInItsPixels", cut, Palette768(),
       "F.GLY: record of code 65 \"A\" (3x2) ends inside its pixel bytes: 5 of 6 present (at "
       "byte 20)"},
      {"RecordCutAfterItsWidth", two, Palette768(),
       "F.GLY: record of code 65 \"A\" ends after its width byte: height and pixels missing (at "
       "byte 20)"},
      {"PaletteTooShort", sktest::FontFileBytes({}), std::vector<std::uint8_t>(767, 1),
       "F.PAL: palette file has 767 bytes, needs 768"},
  };
}

INSTANTIATE_TEST_SUITE_P(Rows, FontModelBadInput, ::testing::ValuesIn(BadInputCases()), ByName());

TEST(PalettePath, FollowsTheFontsExtension) {
  EXPECT_EQ(fontmodel::PalettePathFor("a/FONT.GLY"), fs::path("a/FONT.PAL"));
  // The new extension takes the case of the old one, which matters where file names are
  // case-sensitive; a name without an extension gets the upper-case form.
  EXPECT_EQ(fontmodel::PalettePathFor("font.gly"), fs::path("font.pal"));
  EXPECT_EQ(fontmodel::PalettePathFor("font"), fs::path("font.PAL"));
}

}  // namespace
