// SPDX-License-Identifier: MIT
// A show's text as its font can draw it: small letters the font lacks are
// shown as their capitals (said once, by every command that reads the
// show), UTF-8 becomes code page 437, and what has no glyph is named in one
// warning. A program run as itself is untouched: only a show's text is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runner/support.h"
#include "tools/showlib/show_file.h"
#include "tools/showlib/text_fit.h"

namespace {

using sktest::TempDir;
namespace fs = std::filesystem;

// The codes 32..93 that the pack's fonts hold, less those in `without`.
showlib::DrawnCodes PackLikeFont(std::string_view without = "") {
  // The braces start every code as not drawn, so small letters (97 to 122), "{", "~" and all codes
  // from 128 up count as missing unless a case adds them.
  showlib::DrawnCodes drawn{};
  for (int code = 32; code <= 93; ++code) drawn[static_cast<std::size_t>(code)] = true;
  // The cast matters for bytes above 127: where char is signed they would turn into a huge index.
  for (const char c : without) drawn[static_cast<unsigned char>(c)] = false;
  return drawn;
}

// One row of the table: `lines`, `drawn` and `keep_case` go into the fit, and the last three
// fields are what must come out. `name` becomes the GoogleTest case name, so it must be unique and
// hold only letters, digits and underscores.
struct FitCase {
  const char* name;
  std::vector<std::string> lines;
  showlib::DrawnCodes drawn;
  bool keep_case;
  std::vector<std::string> shown;
  bool in_capitals;
  std::string missing;  // "" for no warning
};

class TextFit : public testing::TestWithParam<FitCase> {};

// The warning is compared whole, so its wording, the order of the characters and the
// "time"/"times" ending are all fixed by the table.
TEST_P(TextFit, ShowsWhatTheFontCanDrawAndNamesTheRest) {
  const FitCase& c = GetParam();
  const showlib::FittedText fitted = showlib::FitTextToFont(c.lines, c.drawn, c.keep_case);
  EXPECT_EQ(fitted.lines, c.shown);
  EXPECT_EQ(fitted.in_capitals, c.in_capitals);
  EXPECT_EQ(fitted.missing, c.missing);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextFit,
    testing::Values(
        FitCase{"SmallLettersBecomeCapitals",
                {"Hello World"},
                PackLikeFont(),
                false,
                {"HELLO WORLD"},
                true,
                ""},
        FitCase{
            "CapitalsAloneSayNothing", {"HELLO!"}, PackLikeFont(), false, {"HELLO!"}, false, ""},
        FitCase{"AsWrittenKeepsThemAndNamesThem",
                {"Hi ho"},
                PackLikeFont(),
                true,
                {"Hi ho"},
                false,
                "the font has no glyph for \"i\" (1 time), \"h\" (1 time), \"o\" (1 time); they "
                "are left out"},
        FitCase{"ALetterWhoseCapitalIsMissingStays",
                {"Ab"},
                PackLikeFont("B"),
                false,
                {"Ab"},
                false,
                "the font has no glyph for \"b\" (1 time); they are left out"},
        FitCase{"OtherCharactersAreCountedInOneLine",
                {"A~{~}", "~"},
                PackLikeFont(),
                false,
                {"A~{~}", "~"},
                false,
                "the font has no glyph for \"~\" (3 times), \"{\" (1 time), \"}\" (1 time); they "
                "are left out"},
        FitCase{"Utf8BecomesCodePage437",
                {"CAF\u00C9 \u00E9t\u00E9"},
                PackLikeFont(),
                false,
                {"CAF\x90 \x82T\x82"},
                true,
                "the font has no glyph for \"\u00C9\" (1 time), \"\u00E9\" (2 times); they are "
                "left out"},
        FitCase{"Utf8CapitalDrawnWhenTheFontHasIt",
                {"\u00E4"},
                [] {
                  // Only the capital 0x8E is added, not the small letter's own code 0x84, so the
                  // fit has to find the capital outside ASCII as well.
                  showlib::DrawnCodes drawn = PackLikeFont();
                  drawn[0x8E] = true;
                  return drawn;
                }(),
                false,
                {"\x8E"},
                true,
                ""},
        FitCase{"OutsideTheCodePageKeepsItsBytes",
                {"A\u20AC"},
                PackLikeFont(),
                false,
                {"A\u20AC"},
                false,
                "the font has no glyph for \"\u20AC\" (1 time); they are left out"},
        FitCase{"ABrokenByteIsTakenAsItStands",
                {"A\xFF"},
                PackLikeFont(),
                false,
                {"A\xFF"},
                false,
                "the font has no glyph for \"\\xFF\" (1 time); they are left out"},
        FitCase{"ASpaceTheFontLacksIsNoMistake",
                {"A B"},
                PackLikeFont(" "),
                false,
                {"A B"},
                false,
                ""}),
    [](const testing::TestParamInfo<FitCase>& row) { return std::string(row.param.name); });

// The inner braces select the vector's iterator constructor: each char becomes one byte and no
// terminating zero is written.
void WriteText(const fs::path& file, const std::string& text) {
  sktest::WriteBytes(file, {text.begin(), text.end()});
}

// How often `part` occurs in `text`.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search resumes one past the start of a match, so overlapping matches count too: "aa"
  // occurs twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// The same effect is read twice, first with the default case and then "as written". Raising
// letters to capitals is reported in `notes`, missing glyphs in `warnings`, and each half checks
// that the other list stays empty or is filled as expected.
TEST(ShowTextFit, TheReaderFitsTheTextToTheEffectsOwnFont) {
  const showlib::ShowResult read = showlib::ParseShow(
      "effect = \"simple\"\ntext = \"Hello World\"\n", "x.show", sktest::BuildDir());
  // An ASSERT, because the lines after it dereference `read.show`.
  ASSERT_TRUE(read.show) << read.error.Format();
  EXPECT_EQ(read.show->text_lines, std::vector<std::string>{"HELLO WORLD"});
  EXPECT_EQ(read.show->notes, std::vector<std::string>{showlib::CapitalsNotice()});
  EXPECT_TRUE(read.show->warnings.empty());

  const showlib::ShowResult kept =
      showlib::ParseShow("effect = \"simple\"\ntext = \"Hello\"\ncase = \"as written\"\n", "x.show",
                         sktest::BuildDir());
  ASSERT_TRUE(kept.show) << kept.error.Format();
  EXPECT_EQ(kept.show->text_lines, std::vector<std::string>{"Hello"});
  EXPECT_TRUE(kept.show->notes.empty());
  ASSERT_EQ(kept.show->warnings.size(), 1u);
  // "H" is drawn, so only e, l, l, o are listed. Searching for a part leaves the rest of the
  // warning's wording free here.
  EXPECT_NE(kept.show->warnings[0].find("\"e\" (1 time), \"l\" (2 times), \"o\" (1 time)"),
            std::string::npos)
      << kept.show->warnings[0];
}

TEST(ShowTextFit, ShowtextLinesAreFittedEachAlike) {
  const showlib::ShowResult read = showlib::ParseShow(
      "effect = \"showtext\"\nlines = [\"One\", \"two\"]\n", "x.show", sktest::BuildDir());
  ASSERT_TRUE(read.show) << read.error.Format();
  // The extra parentheses keep the preprocessor from splitting the macro's argument at the comma
  // inside the braces.
  EXPECT_EQ(read.show->text_lines, (std::vector<std::string>{"ONE", "TWO"}));
  // Both lines had letters raised, yet there is one note for the whole show.
  EXPECT_EQ(read.show->notes.size(), 1u);
}

TEST(ShowTextFit, AnUnknownCaseIsRefusedWithItsPlace) {
  const showlib::ShowResult read =
      showlib::ParseShow("effect = \"simple\"\ntext = \"Hi\"\ncase = \"lower\"\n", "x.show");
  ASSERT_FALSE(read.show);
  // Lines count from 1, and `case` stands on the third line of the text.
  EXPECT_EQ(read.error.line, 3u);
  EXPECT_NE(read.error.message.find("case must be \"as written\" or \"capitals\""),
            std::string::npos)
      << read.error.message;
}

// `new` and `run` each say once that the text is shown in capitals, and the
// run shows what the capitals written out show.
TEST(ShowTextFit, NewAndRunSayItOnceAndShowTheCapitals) {
  const TempDir dir;
  // The three trailing spaces are repeated in capitals.show below, so the two texts differ in
  // nothing but letter case.
  const sktest::RunResult made = sktest::RunScrollkit(
      {"new", "hello.show", "--effect", "simple", "--text", "Hello World   "}, dir.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  EXPECT_EQ(Count(made.err, "shown in capitals"), 1u) << made.err;
  WriteText(dir / "capitals.show", "effect = \"simple\"\ntext = \"HELLO WORLD   \"\n");
  // Both runs stop after the same 120 frames and write to different PNG names, so the pictures can
  // be compared at the end.
  const sktest::RunResult run = sktest::RunScrollkit(
      {"run", "--headless", "--frames", "120", "--png", "small.png", "hello.show"}, dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Count(run.err, "shown in capitals"), 1u) << run.err;
  const sktest::RunResult capitals = sktest::RunScrollkit(
      {"run", "--headless", "--frames", "120", "--png", "capitals.png", "capitals.show"},
      dir.path());
  ASSERT_EQ(capitals.exit_code, 0) << capitals.err;
  // The shorter word is a stricter check: even a message that merely named capitals.show would
  // fail it.
  EXPECT_EQ(Count(capitals.err, "capitals"), 0u) << capitals.err;
  // Comparing inside EXPECT_TRUE keeps a failure from printing the bytes of two PNG files.
  EXPECT_TRUE(sktest::ReadBytes(dir / "small.png") == sktest::ReadBytes(dir / "capitals.png"));
}

}  // namespace
