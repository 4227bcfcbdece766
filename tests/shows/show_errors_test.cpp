// SPDX-License-Identifier: MIT
// Every mistake in a show file: one message naming the file, the line and
// the column, exit status 65, and the program never started.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/runner/support.h"
#include "vpc/base/exit_status.h"

namespace {

using sktest::TempDir;
namespace fs = std::filesystem;

// A name that ends in '/' asks for a folder, and `bytes` is then not used.
struct ExtraFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// `line` and `column` count from 1 and must match exactly, while `said` need only occur somewhere
// in the message, so the wording around it may change.
struct ShowMistake {
  const char* name;
  std::string show;
  std::vector<ExtraFile> files;
  int line;
  int column;
  std::string said;
};

// With 20 bytes in front, 3 for code, width and height, and 3 * 5 pixels, this file is 38 bytes
// long. Its one record starts at byte 20.
std::vector<std::uint8_t> SmallFont() {
  return sktest::FontFileBytes({sktest::MarkedGlyph('A', 3, 5)});
}

// Leaves 34 of the 38 bytes, so the pixels break off early. The expected message names byte 20,
// where the damaged record starts, not the byte where the file ends.
std::vector<std::uint8_t> CutFont() {
  std::vector<std::uint8_t> bytes = SmallFont();
  bytes.resize(bytes.size() - 4);
  return bytes;
}

// Ten glyphs of 255 x 255 are 650250 bytes of pixels, about 635 KiB. The file itself is well
// formed, so only its size can be the reason for refusing it. The codes run from 32 to 41, all of
// which the loader keeps.
std::vector<std::uint8_t> HugeFont() {
  std::vector<sktest::GlyphRecord> glyphs;
  for (int code = 32; code < 42; ++code) {
    glyphs.push_back(sktest::MarkedGlyph(static_cast<std::uint8_t>(code), 255, 255));
  }
  return sktest::FontFileBytes(glyphs);
}

// The list is built on the first call and lives until the program ends, so the reference stays
// good. GoogleTest copies the cases out of it when the suite is set up.
const std::vector<ShowMistake>& Mistakes() {
  // The column is where the offending thing starts: column 1 for an unknown key, the first
  // character of the value for a wrong value. In `text = 5` that is 8, in `palette = [1]` it is
  // 11. For one bad entry of a list it is the entry: in `lines = ["A", 2]` the 2 stands at 15. An
  // unclosed string is reported where its line breaks off, after 16 characters and so at 17. A
  // refused character inside a text has its own column, 9, one past the quote. A case should hold
  // a single mistake, or the message depends on the order of the checks.
  static const std::vector<ShowMistake> cases = {
      {"BadToml", "effect = \"simple\n", {}, 1, 17, "not valid TOML"},
      {"UnknownKey", "effect = \"simple\"\ncolour = 3\n", {}, 2, 1, "unknown key \"colour\""},
      {"NoEffect", "text = \"HI\"\n", {}, 1, 1, "no effect"},
      {"EffectNotString", "effect = 3\n", {}, 1, 10, "effect must be a string"},
      {"UnknownEffect", "effect = \"simpel\"\n", {}, 1, 10, "unknown effect \"simpel\""},
      {"EditorIsNoEffect", "effect = \"glyedit\"\n", {}, 1, 10, "unknown effect \"glyedit\""},
      {"TextNotString", "effect = \"simple\"\ntext = 5\n", {}, 2, 8, "text must be a string"},
      {"EmptyText", "effect = \"simple\"\ntext = \"\"\n", {}, 2, 8, "text is empty"},
      {"TextTooLong",
       "effect = \"simple\"\ntext = \"" + std::string(65537, 'A') + "\"\n",
       {},
       2,
       8,
       "at most 65536"},
      {"LinesForScroller",
       "effect = \"water\"\nlines = [\"A\"]\n",
       {},
       2,
       9,
       "water scrolls one text"},
      {"TextForShowtext",
       "effect = \"showtext\"\ntext = \"A\"\n",
       {},
       2,
       8,
       "showtext draws five lines"},
      {"LinesNotList", "effect = \"showtext\"\nlines = \"A\"\n", {}, 2, 9, "lines must be a list"},
      {"SixLines",
       "effect = \"showtext\"\nlines = [\"1\",\"2\",\"3\",\"4\",\"5\",\"6\"]\n",
       {},
       2,
       9,
       "at most 5 lines"},
      {"LineTooLong",
       "effect = \"showtext\"\nlines = [\"A\", \"" + std::string(256, 'B') + "\"]\n",
       {},
       2,
       15,
       "at most 255 characters"},
      {"LineNotString",
       "effect = \"showtext\"\nlines = [\"A\", 2]\n",
       {},
       2,
       15,
       "each line must be a string"},
      {"FontMissing", "effect = \"simple\"\nfont = \"NONE.GLY\"\n", {}, 2, 8, "NONE.GLY not found"},
      {"FontOfNoKind",
       "effect = \"simple\"\nfont = \"F.TXT\"\n",
       {{"F.TXT", {1}}},
       2,
       8,
       "none of the fonts a show takes"},
      {"SheetWithoutGrid",
       "effect = \"simple\"\nfont = \"S.png\"\n",
       {{"S.png", {1}}},
       2,
       8,
       "give its cells with grid"},
      {"BadGrid",
       "effect = \"simple\"\nfont = \"S.png\"\ngrid = \"8by8\"\n",
       {{"S.png", {1}}},
       3,
       8,
       "grid must be \"WxH\""},
      {"GridWithoutSheet",
       "effect = \"simple\"\nfont = \"F.GLY\"\ngrid = \"8x8\"\n",
       {{"F.GLY", SmallFont()}},
       3,
       8,
       "grid is for a font that is a PNG sheet"},
      {"DamagedSheet",
       "effect = \"simple\"\nfont = \"S.png\"\ngrid = \"8x8\"\n",
       {{"S.png", {0x89, 'P', 'N', 'G'}}},
       2,
       8,
       "S.png: "},
      {"DamagedBmFont",
       "effect = \"simple\"\nfont = \"F.fnt\"\n",
       {{"F.fnt", {'i', 'n', 'f', 'o', ' ', '=', '\n'}}},
       2,
       8,
       "F.fnt: "},
      {"FontIsFolder",
       "effect = \"simple\"\nfont = \"DIR.GLY\"\n",
       {{"DIR.GLY/", {}}},
       2,
       8,
       "is a folder"},
      {"FontDamaged",
       "effect = \"simple\"\nfont = \"F.GLY\"\n",
       {{"F.GLY", CutFont()}},
       2,
       8,
       "damaged at byte 20"},
      {"FontTooLarge",
       "effect = \"simple\"\nfont = \"F.GLY\"\n",
       {{"F.GLY", HugeFont()}, {"F.PAL", sktest::TestPalette()}},
       2,
       8,
       "KiB for its glyphs"},
      {"NoPaletteBesideFont",
       "effect = \"simple\"\nfont = \"F.GLY\"\n",
       {{"F.GLY", SmallFont()}},
       2,
       8,
       "no palette for font"},
      {"PaletteMissing",
       "effect = \"simple\"\npalette = \"P.PAL\"\n",
       {},
       2,
       11,
       "P.PAL not found"},
      {"PaletteShort",
       "effect = \"simple\"\nfont = \"F.GLY\"\npalette = \"P.PAL\"\n",
       {{"F.GLY", SmallFont()}, {"P.PAL", sktest::TestPalette(700)}},
       3,
       11,
       "has 700 bytes, needs 768"},
      {"LatinLetterInAKey", "ef2t \u00C0peed = 2\n", {}, 1, 6, "saw '\u00C0'"},
      {"PrivateUsePlane16",
       "effect = \"simple\"\ntext = \"\U00100041\"\n",
       {},
       2,
       9,
       "private use plane 16"},
      {"PaletteNotString",
       "effect = \"simple\"\npalette = [1]\n",
       {},
       2,
       11,
       "palette must be a string"},
  };
  return cases;
}

class ShowMistakeTest : public testing::TestWithParam<ShowMistake> {};

// Each mistake is tried with all three commands, because they must agree on the message as well as
// on the status. The folder is shared by the three runs, and nothing is cleaned up between them.
TEST_P(ShowMistakeTest, SaysFileLineColumnAndEndsWith65) {
  const ShowMistake& mistake = GetParam();
  const TempDir dir;
  for (const ExtraFile& file : mistake.files) {
    // The name must not be empty, as back() needs a last character. "DIR.GLY/" loses its slash and
    // becomes the folder DIR.GLY, which lets a test put a folder where a font is expected. Only
    // one level is made.
    if (file.name.back() == '/') {
      fs::create_directory(dir / file.name.substr(0, file.name.size() - 1));
    } else {
      sktest::WriteBytes(dir / file.name, file.bytes);
    }
  }
  // Written after the other files, though the order is free here: nothing reads the folder until
  // scrollkit starts below.
  sktest::WriteBytes(dir / "my.show", {mistake.show.begin(), mistake.show.end()});
  // scrollkit page checks the show in the same words before it looks for the site.
  for (const std::string command : {"run", "play", "page"}) {
    std::vector<std::string> args{command, "--headless", "--frames", "3", "my.show"};
    // The page command takes other options, so the list is replaced as a whole. The site folder
    // named here is never created; if the show were checked after the site, the message would be
    // about the site and the test would fail.
    if (command == "page") args = {command, "my.show", "--site", (dir / "site").string()};
    const sktest::RunResult result = sktest::RunScrollkit(args, dir.path());
    EXPECT_EQ(result.exit_code, vpc::exit_status::kBadData) << command << ": " << result.err;
    // The runs start in the test's folder and name the show without a path, so the message must
    // begin with plain "my.show" and not with the temporary folder.
    const std::string where = "scrollkit: my.show:" + std::to_string(mistake.line) + ":" +
                              std::to_string(mistake.column) + ": ";
    // rfind with position 0 can only match at the very start, so this demands that the message
    // begins with the place, with no other output before it.
    EXPECT_EQ(result.err.rfind(where, 0), 0u) << command << ": " << result.err;
    EXPECT_NE(result.err.find(mistake.said), std::string::npos) << result.err;
    // Exactly one line end means one message: the first mistake is reported and nothing is added
    // after it, neither a second error nor a usage text.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // Standard output must stay empty, so a script that reads it gets nothing from a show that was
    // refused.
    EXPECT_TRUE(result.out.empty()) << result.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShowMistakeTest, testing::ValuesIn(Mistakes()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ShowFileTest, MissingShowIsNamedWithStatus65) {
  const TempDir dir;
  const sktest::RunResult result =
      sktest::RunScrollkit({"run", "--headless", "--frames", "3", "gone.show"}, dir.path());
  EXPECT_EQ(result.exit_code, vpc::exit_status::kBadData);
  EXPECT_NE(result.err.find("gone.show:1:1: cannot read the show"), std::string::npos)
      << result.err;
}

// The show is correct, so the refusal can only come from the word after it. That is a mistake on
// the command line and not in the show, hence the usage status where the tests above expect the
// one for bad data.
TEST(ShowFileTest, ProgramArgumentsAreRefused) {
  const TempDir dir;
  const std::string show = "effect = \"simple\"\n";
  sktest::WriteBytes(dir / "my.show", {show.begin(), show.end()});
  const sktest::RunResult result =
      sktest::RunScrollkit({"run", "--headless", "--frames", "3", "my.show", "extra"}, dir.path());
  EXPECT_EQ(result.exit_code, vpc::exit_status::kUsage);
  EXPECT_NE(result.err.find("no program arguments"), std::string::npos) << result.err;
}

}  // namespace
