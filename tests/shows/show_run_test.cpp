// SPDX-License-Identifier: MIT
// A show runs the effect's own code: with a made-up font it shows exactly
// what the effect shows when that font stands under its own file names; a
// long text runs to its end and starts again; `scrollkit new` writes shows
// that play as they stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/runner/support.h"
#include "tools/interchange/png_image.h"
#include "tools/showlib/show_file.h"
#include "vpc/base/exit_status.h"
#include "vpc/capture/picture.h"
#include "vpc/runner/runner_config.h"

namespace {

using sktest::TempDir;
namespace fs = std::filesystem;

// Plays shows headless and compares the result with a reference: the effect started by its own
// name, the same show with its font in another format, or the same text one round later. Snapshots
// and PNG pictures are read back from temporary folders and compared whole or by counting pixels
// of one colour. The made-up font and the small file helpers serve several tests, and the effect
// table feeds two parameterised suites. Some tests call the show parser or the runner's
// configuration coder directly, without starting the program.
struct EffectCase {
  const char* effect;
  const char* own_font;  // the stem of its own .GLY and .PAL
};

// The effect names also become test names, so they must stay unique and made of letters and
// digits. Several effects may share one font, as FONT010 does.
const EffectCase kEffects[] = {
    {"simple", "FONT000"},  {"sinestrip", "FONT003"}, {"bouncer", "FONT099"},
    {"colwave", "FONT010"}, {"flybar", "FONT010"},    {"bars", "FONT010"},
    {"water", "FONT005"},   {"showtext", "FONT018"},
};

// A font of no program: widths 1..6, heights 3..40, and every seventh code
// without a glyph, so the effects meet characters they cannot draw.
std::vector<std::uint8_t> MadeUpFont() {
  std::vector<sktest::GlyphRecord> glyphs;
  for (int code = 32; code <= 93; ++code) {
    // 38 is the first code left out (38 % 7 = 3), then 45, 52 and so on up to 87: eight of the 62
    // codes, 'B' (66) among them.
    if (code % 7 == 3) continue;
    // 'A' is 65, so it gets width 1 + 65 % 6 = 6 and height 3 + 325 % 38 = 24. Mixed sizes make an
    // effect that assumes one fixed size show a difference.
    glyphs.push_back(sktest::MarkedGlyph(static_cast<std::uint8_t>(code),
                                         static_cast<std::uint8_t>(1 + code % 6),
                                         static_cast<std::uint8_t>(3 + (code * 5) % 38)));
  }
  return sktest::FontFileBytes(glyphs);
}

// Reads in binary so that snapshots come back byte for byte. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteText(const fs::path& file, const std::string& text) {
  sktest::WriteBytes(file, {text.begin(), text.end()});
}

// Every file of a dump folder, by name.
std::vector<std::pair<std::string, std::string>> DumpFiles(const fs::path& dump) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::directory_iterator(dump)) {
    // The name is kept without its folder, so dumps made in different folders can compare equal.
    files.emplace_back(entry.path().filename().string(), ReadText(entry.path()));
  }
  // A directory is listed in no particular order; without sorting, two equal dumps could seem
  // different.
  std::sort(files.begin(), files.end());
  return files;
}

class ShowSameAsEffectTest : public testing::TestWithParam<EffectCase> {};

// The same font and palette bytes go into two folders, once under the names the effect asks for
// and once as MINE, which the show names. The effect then runs in the first folder and the show in
// the second, and their dumps must agree file by file.
TEST_P(ShowSameAsEffectTest, GivesTheEffectsSnapshotsWithTheFontUnderItsOwnNames) {
  const EffectCase& effect = GetParam();
  const TempDir dir;
  fs::create_directory(dir / "effect");
  fs::create_directory(dir / "show");
  const std::vector<std::uint8_t> font = MadeUpFont();
  const std::vector<std::uint8_t> palette = sktest::TestPalette();
  sktest::WriteBytes(dir / "effect" / (std::string(effect.own_font) + ".GLY"), font);
  sktest::WriteBytes(dir / "effect" / (std::string(effect.own_font) + ".PAL"), palette);
  sktest::WriteBytes(dir / "show" / "MINE.GLY", font);
  sktest::WriteBytes(dir / "show" / "MINE.PAL", palette);
  WriteText(dir / "show" / "mine.show",
            "effect = \"" + std::string(effect.effect) + "\"\nfont = \"MINE.GLY\"\n");

  // Shared by both runs so that they differ in the last argument alone. The relative name "dump"
  // lands in the folder a run starts in, which keeps the two dumps apart.
  const std::vector<std::string> options{"run",    "--headless", "--frames", "60",
                                         "--keys", "Space",      "--dump",   "dump"};
  std::vector<std::string> as_itself = options;
  as_itself.push_back(effect.effect);
  std::vector<std::string> as_show = options;
  as_show.push_back("mine.show");
  const sktest::RunResult itself = sktest::RunScrollkit(as_itself, dir / "effect");
  const sktest::RunResult show = sktest::RunScrollkit(as_show, dir / "show");
  // Stops here if a run failed: listing a dump folder that was not made would throw.
  ASSERT_EQ(itself.exit_code, 0) << itself.err;
  ASSERT_EQ(show.exit_code, 0) << show.err;
  const auto expected = DumpFiles(dir / "effect" / "dump");
  const auto got = DumpFiles(dir / "show" / "dump");
  // Without a lower bound, two dumps with nothing in them would pass as equal.
  ASSERT_GE(expected.size(), 2u);
  // The loop indexes both lists by the same i, so unequal sizes must end the test first.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].first, expected[i].first);
    // Compared inside EXPECT_TRUE so that a failure prints the effect and file name, not the
    // binary contents.
    EXPECT_TRUE(got[i].second == expected[i].second) << effect.effect << ": " << got[i].first;
  }
}

INSTANTIATE_TEST_SUITE_P(Effects, ShowSameAsEffectTest, testing::ValuesIn(kEffects),
                         [](const auto& param_info) {
                           return std::string(param_info.param.effect);
                         });

// Leaving text out must mean the effect's built-in text. The blanks at the end belong to it: with
// fewer of them the text would come round sooner.
TEST(ShowTextTest, TheEffectsOwnTextWrittenOutChangesNothing) {
  const TempDir dir;
  const std::string own =
      "HMM... THAT IS SIMPLE SCROLLING. AS U SEE....  IT USE FONT000.GLY TO PLAY              ";
  WriteText(dir / "own.show", "effect = \"simple\"\ntext = \"" + own + "\"\n");
  WriteText(dir / "none.show", "effect = \"simple\"\n");
  for (const char* name : {"own", "none"}) {
    const sktest::RunResult result = sktest::RunScrollkit(
        {"run", "--headless", "--frames", "200", "--dump", name, std::string(name) + ".show"},
        dir.path());
    ASSERT_EQ(result.exit_code, 0) << result.err;
  }
  EXPECT_TRUE(DumpFiles(dir / "own") == DumpFiles(dir / "none"));
}

// 'A' and 'B' two columns wide, with the gap three: each frame of simple
// (3 columns) feeds exactly one character, so a 2,000-character text comes
// round every 2,000 frames.
TEST(ShowTextTest, ALongTextRunsToItsEndAndStartsAgain) {
  const TempDir dir;
  // The pixel list has 8 entries for 2 by 4 pixels; a change of size must change that number too.
  // A glyph in one colour can be found again by counting pixels.
  const auto plain = [](std::uint8_t code, std::uint8_t colour) {
    return sktest::GlyphRecord{code, 2, 4, std::vector<std::uint8_t>(8, colour)};
  };
  sktest::WriteBytes(dir / "AB.GLY", sktest::FontFileBytes({plain('A', 1), plain('B', 2)}));
  sktest::WriteBytes(dir / "AB.PAL", sktest::TestPalette());
  // 1,999 times 'A' and one 'B' make 2,000 characters, so the 'B' marks the very end of the text.
  WriteText(dir / "long.show",
            "effect = \"simple\"\nfont = \"AB.GLY\"\ntext = \"" + std::string(1999, 'A') + "B\"\n");
  std::vector<sktest::PngPicture> pictures;
  // At 1,050 frames the text is about half through and no 'B' has come. At 2,050 the 'B' came
  // about 50 frames ago and has moved some 150 columns, still inside the 320 of the picture. 4,050
  // is exactly one round of 2,000 frames later.
  for (int frames : {1050, 2050, 4050}) {
    const std::string png = std::to_string(frames) + ".png";
    const sktest::RunResult result = sktest::RunScrollkit(
        {"run", "--headless", "--frames", std::to_string(frames), "--png", png, "long.show"},
        dir.path());
    ASSERT_EQ(result.exit_code, 0) << result.err;
    pictures.push_back(sktest::ReadPng(dir / png));
  }
  const auto palette = sktest::TestPalette();
  // 'B' is drawn in colour 2, whose three palette bytes start at 2 * 3 = 6. Shown is applied to
  // them before they are compared with pixels of the picture.
  const std::array<std::uint8_t, 3> b_colour{sktest::Shown(palette[6]), sktest::Shown(palette[7]),
                                             sktest::Shown(palette[8])};
  const auto count_b = [&](const sktest::PngPicture& picture) {
    int count = 0;
    // One row is enough: every row of the glyph is filled, so a 'B' in view adds its width of 2 to
    // the count.
    for (int x = 0; x < 320; ++x) count += picture.At(x, 0) == b_colour ? 1 : 0;
    return count;
  };
  EXPECT_EQ(count_b(pictures[0]), 0) << "the last character came too early";
  EXPECT_EQ(count_b(pictures[1]), 2) << "the last character did not come at its place";
  // Every pixel is compared, so a gap or a shift where the text starts again would show.
  EXPECT_TRUE(pictures[1].rgb == pictures[2].rgb) << "the second pass differs from the first";
}

// The pack's own show in docs/ plays as it stands, with a pack font.
TEST(ShowTextTest, ThePacksOwnShowPlays) {
  const fs::path show = fs::path(SCROLLKIT_SOURCE_DIR) / "docs" / "shows" / "scrollkit.show";
  // Read directly first, so that a mistake in the show is reported with its place before the
  // program is started. The build folder is where the pack's fonts are looked up.
  const showlib::ShowResult result = showlib::ReadShow(show.string(), sktest::BuildDir());
  ASSERT_TRUE(result.show.has_value()) << result.error.Format();
  const TempDir dir;
  const sktest::RunResult run =
      sktest::RunScrollkit({"run", "--headless", "--frames", "20", show.string()}, dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.err;
}

// A font from elsewhere: the pack's own BMFont export of a font shows
// exactly as the font itself, and a PNG sheet of 8x8 cells in code order
// shows its glyphs in the picture's colours.
TEST(ShowImportedFontTest, ABmFontShowsExactlyAsTheFontItCameFrom) {
  const TempDir dir;
  // This font has codes without a glyph, so the export has to carry the gaps over as well.
  sktest::WriteBytes(dir / "MINE.GLY", MadeUpFont());
  sktest::WriteBytes(dir / "MINE.PAL", sktest::TestPalette());
  const sktest::RunResult exported = sktest::RunScrollkit(
      {"font", "export", "MINE.GLY", "MINE.PAL", "-o", "MINE.fnt"}, dir.path());
  ASSERT_EQ(exported.exit_code, 0) << exported.err;
  // The two shows differ in the font line alone, so a difference in the dumps comes from the
  // font's format.
  WriteText(dir / "gly.show", "effect = \"bars\"\nfont = \"MINE.GLY\"\n");
  WriteText(dir / "fnt.show", "effect = \"bars\"\nfont = \"MINE.fnt\"\n");
  for (const char* name : {"gly", "fnt"}) {
    const sktest::RunResult run = sktest::RunScrollkit(
        {"run", "--headless", "--frames", "60", "--dump", name, std::string(name) + ".show"},
        dir.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  EXPECT_TRUE(DumpFiles(dir / "gly") == DumpFiles(dir / "fnt"));
}

TEST(ShowImportedFontTest, APngSheetShowsItsGlyphs) {
  const TempDir dir;
  // Two cells: the space (black) and '!' (a red bar).
  vpc::Picture sheet{16, 8, std::vector<std::uint8_t>(16 * 8 * 3, 0)};
  // The bar covers columns 10 to 12, which are columns 2 to 4 of the second cell, since that cell
  // starts at column 8.
  for (int y = 1; y < 7; ++y) {
    // Sets just the first of a pixel's three bytes: for x = 10, y = 1 that is (16 + 10) * 3 = 78.
    // Green and blue stay 0, which makes the bar red.
    for (int x = 10; x < 13; ++x) sheet.rgb[static_cast<std::size_t>((y * 16 + x) * 3)] = 255;
  }
  std::string error;
  ASSERT_TRUE(vpc::WritePng((dir / "S.png").string(), sheet, error)) << error;
  // Cells count from code 32, so the second one is '!'.
  WriteText(dir / "sheet.show",
            "effect = \"simple\"\nfont = \"S.png\"\ngrid = \"8x8\"\ntext = \"!  \"\n");
  const sktest::RunResult run = sktest::RunScrollkit(
      {"run", "--headless", "--frames", "100", "--png", "out.png", "sheet.show"}, dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const sktest::PngPicture picture = sktest::ReadPng(dir / "out.png");
  int red = 0;
  for (int y = 0; y < 8; ++y) {
    // The limits leave room for small changes of colour on the way through the palette; an exact
    // 255, 0, 0 is not required.
    for (int x = 0; x < 320; ++x) red += picture.At(x, y)[0] > 200 && picture.At(x, y)[1] < 60;
  }
  EXPECT_GT(red, 0);
}

TEST(ShowConfigTest, ALongTextOfEveryByteTravelsToTheProgram) {
  vpc::RunnerConfig config;
  config.show.has_text = true;
  // 65,536 is the longest text a show may have, so this is the largest case the encoding must
  // carry.
  std::string text(65536, '\0');
  // 7 and 256 have no common factor, so any 256 neighbouring bytes hold each value once, zero and
  // the separators included.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7 % 256);
  // After the long text come an empty line, which must not get lost, and one made of separator
  // characters. The paths below hold a space and a semicolon for the same reason.
  config.show.text_lines = {text, "", "X;,="};
  config.show.font_file = "/a b/F.GLY";
  config.show.palette_file = "/c;d/F.PAL";
  // At two characters a byte the long text alone would take 131,072 and break the limit checked
  // next. The 2 added there is for the '=' after the name and the closing zero.
  const std::string encoded = vpc::EncodeRunnerConfig(config);
  // One environment string of Linux holds at most 128 KiB, its name included.
  EXPECT_LT(encoded.size() + std::string(vpc::kRunnerVariable).size() + 2, 131072u);
  std::string error;
  const std::optional<vpc::RunnerConfig> decoded = vpc::DecodeRunnerConfig(encoded, error);
  ASSERT_TRUE(decoded.has_value()) << error;
  EXPECT_TRUE(decoded->show == config.show);
  // A bad field after a good encoding must make the whole decoding fail, not be skipped.
  EXPECT_FALSE(vpc::DecodeRunnerConfig(encoded + "lines=QQ=,;", error).has_value());
}

// Characters beyond ASCII pass the parser as the bytes of the file,
// whitespace of other scripts included; with no font to fit them to (no pack
// data given, no font named) the reader keeps them so (text_fit.h says what
// a known font makes of them).
TEST(ShowTextTest, CharactersBeyondAsciiArriveAsWritten) {
  // Wide blanks stand in the middle and a no-break space before the '!', so splitting or trimming
  // at such characters would change the result.
  const std::string text = "CAF\u00C9 \u0416\u3000\u2003\uFB30 \U0001F600 \u00A0!";
  const showlib::ShowResult result =
      showlib::ParseShow("effect = \"simple\"\ntext = \"" + text + "\"\n", "x.show");
  ASSERT_TRUE(result.show.has_value()) << result.error.Format();
  ASSERT_EQ(result.show->text_lines.size(), 1u);
  EXPECT_EQ(result.show->text_lines[0], text);
}

class NewShowTest : public testing::TestWithParam<EffectCase> {};

// Written by new and played at once with nothing edited. The file must name the effect and hold at
// least one "# " comment.
TEST_P(NewShowTest, WritesAShowThatPlaysAsItStands) {
  const TempDir dir;
  const std::string effect = GetParam().effect;
  const sktest::RunResult made =
      sktest::RunScrollkit({"new", "first.show", "--effect", effect}, dir.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::string text = ReadText(dir / "first.show");
  EXPECT_NE(text.find("effect = \"" + effect + "\""), std::string::npos) << text;
  EXPECT_NE(text.find("# "), std::string::npos) << text;
  const sktest::RunResult played =
      sktest::RunScrollkit({"play", "--headless", "--frames", "30", "first.show"}, dir.path());
  EXPECT_EQ(played.exit_code, 0) << played.err;
}

// Takes just the effect names from the table; own_font is not used here.
INSTANTIATE_TEST_SUITE_P(Effects, NewShowTest, testing::ValuesIn(kEffects),
                         [](const auto& param_info) {
                           return std::string(param_info.param.effect);
                         });

TEST(NewShowCommandTest, NamesTheFontRelativeToTheShow) {
  const TempDir dir;
  fs::create_directory(dir / "fonts");
  fs::create_directory(dir / "shows");
  sktest::WriteBytes(dir / "fonts" / "MINE.GLY", MadeUpFont());
  sktest::WriteBytes(dir / "fonts" / "MINE.PAL", sktest::TestPalette());
  const sktest::RunResult made = sktest::RunScrollkit(
      {"new", "shows/mine.show", "--effect", "water", "--font", "fonts/MINE.GLY"}, dir.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  EXPECT_NE(ReadText(dir / "shows" / "mine.show").find("font = \"../fonts/MINE.GLY\""),
            std::string::npos);
  // The font lies outside the show's folder: the user who made the show
  // allows it for the run (and `new` says so).
  EXPECT_NE(made.out.find("scrollkit play --allow-files-outside shows/mine.show"),
            std::string::npos)
      << made.out;
  const sktest::RunResult played = sktest::RunScrollkit(
      {"run", "--headless", "--frames", "10", "--allow-files-outside", "mine.show"}, dir / "shows");
  EXPECT_EQ(played.exit_code, 0) << played.err;
}

// --text goes into the show as written (quotes, backslashes, '|' parting
// showtext's lines); a font that is not beside the show is one of the pack's.
// A PNG sheet font needs its cells: `new --grid` writes them into the show.
TEST(NewShowCommandTest, WritesTheGridOfASheetFont) {
  const TempDir dir;
  std::vector<std::uint8_t> rgba(16 * 8 * 4, 0);
  for (int y = 0; y < 8; ++y) {
    for (int x = 8; x < 12; ++x) {
      const auto at = static_cast<std::size_t>((y * 16 + x) * 4);
      rgba[at] = 255;
      rgba[at + 3] = 255;
    }
  }
  sktest::WriteBytes(dir / "S.png", interchange::EncodeRgbaPng(16, 8, rgba, {}));
  const sktest::RunResult made = sktest::RunScrollkit(
      {"new", "sheet.show", "--effect", "simple", "--font", "S.png", "--grid", "8x8"}, dir.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::string text = ReadText(dir / "sheet.show");
  EXPECT_NE(text.find("font = \"S.png\"\ngrid = \"8x8\"\n"), std::string::npos) << text;
  EXPECT_TRUE(showlib::ReadShow((dir / "sheet.show").string()).show.has_value());

  const sktest::RunResult refused = sktest::RunScrollkit(
      {"new", "other.show", "--effect", "simple", "--font", "FONT000.GLY", "--grid", "8x8"},
      dir.path());
  EXPECT_EQ(refused.exit_code, vpc::exit_status::kUsage);
  EXPECT_NE(refused.err.find("--grid is for a --font that is a PNG sheet"), std::string::npos)
      << refused.err;
  EXPECT_FALSE(fs::exists(dir / "other.show"));
}

// --text goes into the show as written (quotes, backslashes, '|' parting
// showtext's lines); a font that is not beside the show is one of the pack's.
TEST(NewShowCommandTest, PutsTheTextAndAPackFontIntoTheShow) {
  const TempDir dir;
  // Quotes, a backslash and a tab need escaping in TOML; reading the show back must give exactly
  // this string.
  const std::string text = "SAY \"HI\" \\ OK\t!";
  ASSERT_EQ(sktest::RunScrollkit(
                {"new", "a.show", "--effect", "simple", "--text", text, "--font", "FONT003.GLY"},
                dir.path())
                .exit_code,
            0);
  ASSERT_EQ(sktest::RunScrollkit({"new", "b.show", "--effect", "showtext", "--text", "ONE|T\"WO|"},
                                 dir.path())
                .exit_code,
            0);
  // The build folder is passed because this show names a pack font; the second show names none and
  // is read without it.
  const showlib::ShowResult a = showlib::ReadShow((dir / "a.show").string(), sktest::BuildDir());
  ASSERT_TRUE(a.show.has_value()) << a.error.Format();
  EXPECT_EQ(a.show->text_lines, std::vector<std::string>{text});
  EXPECT_EQ(a.show->font_file, (sktest::BuildDir() / "FONT003.GLY").lexically_normal().string());
  // No palette was asked for, so it is the one beside the font with the same stem.
  EXPECT_EQ(a.show->palette_file, (sktest::BuildDir() / "FONT003.PAL").lexically_normal().string());
  const showlib::ShowResult b = showlib::ReadShow((dir / "b.show").string());
  ASSERT_TRUE(b.show.has_value()) << b.error.Format();
  // The '|' at the end opens a third line, which is empty and must be kept.
  EXPECT_EQ(b.show->text_lines, (std::vector<std::string>{"ONE", "T\"WO", ""}));
  for (const char* show : {"a.show", "b.show"}) {
    const sktest::RunResult run =
        sktest::RunScrollkit({"run", "--headless", "--frames", "20", show}, dir.path());
    EXPECT_EQ(run.exit_code, 0) << run.err;
  }
}

TEST(NewShowCommandTest, RefusesWhatItCannotDoAndWritesNothing) {
  const TempDir dir;
  // Not a valid show on purpose: the file has to survive untouched whatever it holds.
  WriteText(dir / "taken.show", "mine\n");
  struct Refusal {
    std::vector<std::string> args;
    int status;
    std::string said;
  };
  // A missing font counts as bad data, while the other three refusals are mistakes of usage.
  const Refusal refusals[] = {
      {{"new", "taken.show", "--effect", "simple"}, vpc::exit_status::kUsage, "already exists"},
      {{"new", "x.show", "--effect", "linked"}, vpc::exit_status::kUsage, "unknown effect"},
      {{"new", "x.txt", "--effect", "simple"}, vpc::exit_status::kUsage, "must end in .show"},
      {{"new", "x.show", "--effect", "simple", "--font", "NO.GLY"},
       vpc::exit_status::kBadData,
       "NO.GLY not found"},
  };
  for (const Refusal& refusal : refusals) {
    const sktest::RunResult result = sktest::RunScrollkit(refusal.args, dir.path());
    EXPECT_EQ(result.exit_code, refusal.status) << result.err;
    EXPECT_NE(result.err.find(refusal.said), std::string::npos) << result.err;
  }
  // Checked after the loop, since the refusals share one folder and anything one of them wrote
  // would still be there.
  EXPECT_EQ(ReadText(dir / "taken.show"), "mine\n");
  EXPECT_FALSE(fs::exists(dir / "x.show"));
  EXPECT_FALSE(fs::exists(dir / "x.txt"));
}

}  // namespace
