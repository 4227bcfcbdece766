// SPDX-License-Identifier: MIT
// A show from a stranger: what it may read (its own folder, its
// subfolders, the pack's fonts), the bounds its parser keeps, and the names
// it may give. Each refusal is one line with status 65, in `run`, `play`
// and `page` alike; what is refused without --allow-files-outside plays with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/runner/support.h"
#include "tools/interchange/png_image.h"
#include "tools/showlib/show_file.h"
#include "tools/showlib/toml_guard.h"
#include "vpc/base/exit_status.h"

namespace {

using sktest::TempDir;
namespace fs = std::filesystem;

// Takes the string by its length, so NUL characters inside it are written to the file like any
// others.
std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// Holds the single glyph 'A', which is enough here: these tests ask whether a file may be read,
// not what the frames look like.
std::vector<std::uint8_t> SmallFont() {
  return sktest::FontFileBytes({sktest::MarkedGlyph('A', 3, 5)});
}

// A file of the test's folder: its bytes, or (link set) a symbolic link.
struct Placed {
  std::string name;  // relative to the test's folder; the show is show/my.show
  std::vector<std::uint8_t> bytes;
  // Empty for an ordinary file. A relative target counts from the folder the link lies in:
  // "../outside/secret" in show/P.PAL leads to outside/secret beside the show's folder.
  std::string link;  // the link's target, as written
};

// A BMFont text descriptor of one 'A' drawn from page 0, `page` its file.
std::vector<std::uint8_t> Descriptor(const std::string& page) {
  // The page name is put between quotes as it stands, so it may hold '@' or "../" but no quote.
  // The sizes agree with PagePicture: a page of 8 x 8, from which 'A' takes 2 x 2.
  return Bytes(
      "info face=\"x\" size=8\ncommon lineHeight=8 base=8 scaleW=8 scaleH=8 pages=1\n"
      "page id=0 file=\"" +
      page +
      "\"\nchars count=1\nchar id=65 x=0 y=0 width=2 height=2 xoffset=0 yoffset=0 xadvance=3 "
      "page=0 chnl=15\n");
}

std::vector<std::uint8_t> PagePicture() {
  // 64 indices fill the 8 x 8 picture, all of one colour. The picture has to be a proper PNG
  // because the cases that are allowed through must really play.
  std::vector<std::uint8_t> indices(64, 3);
  std::vector<interchange::Rgb> colours(256, interchange::Rgb{10, 20, 30});
  return interchange::EncodeIndexedPng(8, 8, indices, colours);
}

// `line` and `column` count only when `said` is set; the cases that play leave them 0.
// `plays_if_allowed` asks for one more run with the option, and false means that no such run is
// made, not that it must fail.
struct TrustCase {
  const char* name;
  std::string show;  // the text of show/my.show
  std::vector<Placed> files;
  int line;
  int column;
  std::string said;       // in the refusal; empty: the show plays
  bool plays_if_allowed;  // with --allow-files-outside it plays
};

const std::vector<TrustCase>& TrustCases() {
  static const std::vector<TrustCase> cases = {
      {"AbsolutePaletteOfTheSystem",
       "effect = \"simple\"\npalette = \"/proc/self/environ\"\n",
       {},
       2,
       11,
       "is an absolute name; a show reaches only the files in its folder",
       false},
      {"AbsolutePaletteOfTheUser",
       "effect = \"simple\"\nfont = \"F.GLY\"\npalette = \"@/outside/P.PAL\"\n",
       {{"show/F.GLY", SmallFont(), ""}, {"outside/P.PAL", sktest::TestPalette(), ""}},
       3,
       11,
       "is an absolute name",
       true},
      {"ParentFolderPalette",
       "effect = \"simple\"\nfont = \"F.GLY\"\npalette = \"../outside/P.PAL\"\n",
       {{"show/F.GLY", SmallFont(), ""}, {"outside/P.PAL", sktest::TestPalette(), ""}},
       3,
       11,
       "leads outside",
       true},
      {"ParentFolderThroughASubfolder",
       "effect = \"simple\"\nfont = \"sub/../../outside/F.GLY\"\n",
       {{"outside/F.GLY", SmallFont(), ""}, {"outside/F.PAL", sktest::TestPalette(), ""}},
       2,
       8,
       "leads outside",
       true},
      {"PaletteLinkLeadingOut",
       "effect = \"simple\"\nfont = \"F.GLY\"\npalette = \"P.PAL\"\n",
       {{"show/F.GLY", SmallFont(), ""},
        {"outside/secret", sktest::TestPalette(1000), ""},
        {"show/P.PAL", {}, "../outside/secret"}},
       3,
       11,
       "is a link to",
       true},
      {"FontLinkLeadingOut",
       "effect = \"simple\"\nfont = \"F.GLY\"\n",
       {{"outside/F.GLY", SmallFont(), ""},
        {"show/F.PAL", sktest::TestPalette(), ""},
        {"show/F.GLY", {}, "../outside/F.GLY"}},
       2,
       8,
       "is a link to",
       true},
      {"PaletteBesideTheFontLeadingOut",
       "effect = \"simple\"\nfont = \"F.GLY\"\n",
       {{"show/F.GLY", SmallFont(), ""},
        {"outside/P.PAL", sktest::TestPalette(), ""},
        {"show/F.PAL", {}, "../outside/P.PAL"}},
       2,
       8,
       "is a link to",
       true},
      {"PageOfADescriptorInAnotherFolder",
       "effect = \"simple\"\nfont = \"F.fnt\"\n",
       {{"show/F.fnt", Descriptor("../elsewhere/private.png"), ""},
        {"elsewhere/private.png", PagePicture(), ""}},
       2,
       8,
       "page file ../elsewhere/private.png lies outside",
       true},
      {"PageOfADescriptorByAbsoluteName",
       "effect = \"simple\"\nfont = \"F.fnt\"\n",
       {{"show/F.fnt", Descriptor("@/elsewhere/private.png"), ""},
        {"elsewhere/private.png", PagePicture(), ""}},
       2,
       8,
       "lies outside",
       true},
      {"PageLinkLeadingOut",
       "effect = \"simple\"\nfont = \"F.fnt\"\n",
       {{"show/F.fnt", Descriptor("page.png"), ""},
        {"elsewhere/private.png", PagePicture(), ""},
        {"show/page.png", {}, "../elsewhere/private.png"}},
       2,
       8,
       "lies outside",
       true},
      {"FontInASubfolderPlays",
       "effect = \"simple\"\nfont = \"fonts/F.GLY\"\n",
       {{"show/fonts/F.GLY", SmallFont(), ""}, {"show/fonts/F.PAL", sktest::TestPalette(), ""}},
       0,
       0,
       "",
       true},
      {"LinkInsideTheFolderPlays",
       "effect = \"simple\"\nfont = \"F.GLY\"\n",
       {{"show/fonts/F.GLY", SmallFont(), ""},
        {"show/fonts/F.PAL", sktest::TestPalette(), ""},
        {"show/F.GLY", {}, "fonts/F.GLY"},
        {"show/F.PAL", {}, "fonts/F.PAL"}},
       0,
       0,
       "",
       true},
      {"DescriptorWithPagesInASubfolderPlays",
       "effect = \"simple\"\nfont = \"fnt/F.fnt\"\n",
       {{"show/fnt/F.fnt", Descriptor("pages/p.png"), ""},
        {"show/fnt/pages/p.png", PagePicture(), ""}},
       0,
       0,
       "",
       true},
      {"PackFontPlays", "effect = \"water\"\nfont = \"FONT003.GLY\"\n", {}, 0, 0, "", true},
  };
  return cases;
}

class ShowTrustTest : public testing::TestWithParam<TrustCase> {
 protected:
  // '@' in a show or descriptor stands for the test's folder.
  std::string Placeholders(std::string text) const {
    // The absolute path is known only at run time, so the cases write '@' for it:
    // "@/outside/P.PAL" becomes the folder's path followed by /outside/P.PAL. Each search begins
    // at the start of the text again, so this counts on a folder path without an '@' of its own.
    for (std::size_t at; (at = text.find('@')) != std::string::npos;)
      text.replace(at, 1, dir_.path().string());
    return text;
  }

  // Must run before Run(), which uses the show folder as its working folder. The files lie partly
  // in show/ and partly beside it, so that "outside" is a real place with real files: a refusal
  // then comes from the rule and not from a missing file.
  void Place() {
    fs::create_directories(dir_ / "show");
    for (const Placed& file : GetParam().files) {
      // The parent is made first, for links as well as files, since neither can be created in a
      // folder that does not exist.
      fs::create_directories((dir_ / file.name).parent_path());
      if (!file.link.empty()) {
        // A link may be made before its target exists, so the order of a case's files does not
        // matter.
        fs::create_symlink(file.link, dir_ / file.name);
      } else {
        const std::string text(file.bytes.begin(), file.bytes.end());
        // Only descriptors are searched for '@'. In a font, palette or picture a byte of the same
        // value is plain data, and replacing it would damage the file.
        sktest::WriteBytes(dir_ / file.name,
                           file.name.ends_with(".fnt") ? Bytes(Placeholders(text)) : file.bytes);
      }
    }
    sktest::WriteBytes(dir_ / "show" / "my.show", Bytes(Placeholders(GetParam().show)));
  }

  // The working folder is show/, not the test's folder, so the show is named without a path and
  // the refusals begin with "my.show:".
  sktest::RunResult Run(const std::string& command, bool allow) const {
    std::vector<std::string> args{command};
    if (command == "page") {
      args.insert(args.end(), {"--site", (dir_ / "site").string()});
    } else {
      args.insert(args.end(), {"--headless", "--frames", "3"});
    }
    // The option has to come before the show's name, because `run` takes words after a show as
    // program arguments and refuses them.
    if (allow) args.push_back("--allow-files-outside");
    args.push_back("my.show");
    return sktest::RunScrollkit(args, dir_ / "show");
  }

  // A member and not a static, so every case gets a folder of its own and no file or link is left
  // over from another.
  TempDir dir_;
};

TEST_P(ShowTrustTest, ReachesOnlyItsOwnFilesUnlessTheRunAllowsMore) {
  const TrustCase& trust = GetParam();
  Place();
  for (const std::string command : {"run", "play", "page"}) {
    const sktest::RunResult result = Run(command, false);
    // For a case that plays, no refusal is looked for and the loop goes on to the next command, so
    // all three must accept the show.
    if (trust.said.empty()) {
      // The page finds no site here: the show itself was taken.
      if (command == "page") {
        // The site folder is never made, so page is bound to fail. The not-found status shows that
        // it got as far as looking for the site, past the checks of the show.
        EXPECT_EQ(result.exit_code, vpc::exit_status::kNotFound) << result.err;
      } else {
        EXPECT_EQ(result.exit_code, 0) << command << ": " << result.err;
      }
      continue;
    }
    EXPECT_EQ(result.exit_code, vpc::exit_status::kBadData) << command << ": " << result.err;
    const std::string where = "scrollkit: my.show:" + std::to_string(trust.line) + ":" +
                              std::to_string(trust.column) + ": ";
    EXPECT_EQ(result.err.rfind(where, 0), 0u) << command << ": " << result.err;
    EXPECT_NE(result.err.find(trust.said), std::string::npos) << result.err;
    // The refusal must name the option that lifts it, so that the user learns how to allow the
    // file.
    EXPECT_NE(result.err.find("--allow-files-outside"), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  // The same files are used again with only the option added, so a success shows that the rule
  // alone stood in the way. Just `run` is tried here.
  if (trust.plays_if_allowed) {
    const sktest::RunResult allowed = Run("run", true);
    EXPECT_EQ(allowed.exit_code, 0) << allowed.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShowTrustTest, testing::ValuesIn(TrustCases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The page carries the 768 bytes of a palette the programs read, never the
// rest of a longer file, and the font's own bytes.
TEST(ShowPageTrustTest, CarriesOnlyThePalettesBytesTheProgramsRead) {
  const TempDir dir;
  fs::create_directories(dir / "site");
  // A stand-alone page just big enough for the command to work with; it has the one line of script
  // that mentions the show.
  sktest::WriteBytes(dir / "site" / "simple.html", Bytes("<script>const SCROLLKIT_SHOW = null;"
                                                         "</script>"));
  std::vector<std::uint8_t> palette = sktest::TestPalette();
  // The marker makes the palette 768 + 23 = 791 bytes long. Carried whole, it would take 1056
  // base64 digits, so the count below tells the two apart.
  const std::string secret = "SECRET-TAIL-OF-THE-FILE";
  palette.insert(palette.end(), secret.begin(), secret.end());
  sktest::WriteBytes(dir / "F.GLY", SmallFont());
  sktest::WriteBytes(dir / "P.PAL", palette);
  sktest::WriteBytes(dir / "my.show",
                     Bytes("effect = \"simple\"\nfont = \"F.GLY\"\npalette = \"P.PAL\"\n"));
  const sktest::RunResult result = sktest::RunScrollkit(
      {"page", "my.show", "--site", (dir / "site").string(), "-o", "out.html"}, dir.path());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::vector<std::uint8_t> page = sktest::ReadBytes(dir / "out.html");
  const std::string text(page.begin(), page.end());
  // 768 bytes are 1024 base64 digits and no padding.
  const std::size_t at = text.find("\"SHOW.PAL\":\"");
  ASSERT_NE(at, std::string::npos) << text;
  // The text searched for is 12 characters long with its quotes and colon, so the digits begin
  // right after it and run to the next quote.
  const std::size_t start = at + 12;
  EXPECT_EQ(text.find('"', start) - start, 1024u);
}

// As with the trust cases, an empty `said` means that the show must be accepted, and `line` and
// `column` are then not used.
struct BoundCase {
  const char* name;
  std::string show;
  int line;
  int column;
  std::string said;  // empty: the show plays
};

std::string Repeat(std::string_view part, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

// Each character is written as the six bytes of its escape. A text of 65536 characters so takes
// 393216 bytes, still under the 512 KiB allowed for a show.
std::string EscapedText(std::size_t characters) {
  return "effect = \"simple\"\ntext = \"" + Repeat("\\u0041", characters) + "\"\n";
}

const std::vector<BoundCase>& BoundCases() {
  // The sizes go far past the limits, up to 175001 key parts and 5000 nested arrays, so that a
  // parser which recursed into them first would be in trouble before it could refuse. The column
  // is that of the key, or of the first bracket too many: in `x = [[[` the brackets start at
  // column 5, so the 17th stands at 21. A key inside an inline table is found at 7, after `x = {
  // `. The cases that play make sure the limits do not count dots within strings.
  static const std::vector<BoundCase> cases = {
      {"DottedKeyOfManyParts", "effect = \"simple\"\n" + Repeat("a.", 175000) + "a = 1\n", 2, 1,
       "a key of more than 16 dotted parts"},
      {"TableHeaderOfManyParts", "effect = \"simple\"\n[" + Repeat("t.", 100000) + "t]\n", 2, 2,
       "a key of more than 16 dotted parts"},
      {"QuotedPartsCountToo", "effect = \"simple\"\n" + Repeat("\"a\".", 20) + "a = 1\n", 2, 1,
       "more than 16 dotted parts"},
      {"KeyInAnInlineTable", "effect = \"simple\"\nx = { " + Repeat("b.", 40) + "b = 1 }\n", 2, 7,
       "more than 16 dotted parts"},
      {"LongKey", "effect = \"simple\"\n" + std::string(2000, 'k') + " = 1\n", 2, 1,
       "a key longer than 1024 bytes"},
      {"NestedArrays", "effect = \"simple\"\nx = " + Repeat("[", 5000) + Repeat("]", 5000) + "\n",
       2, 21, "nested more than 16 deep"},
      {"ShowLargerThanTheLimit",
       "effect = \"simple\"\n# " + std::string(showlib::kMaxShowBytes, 'x') + "\n", 1, 1,
       "larger than the 512 KiB a show may be"},
      {"DotsInsideStringsAreText", "effect = \"simple\"\ntext = \"" + Repeat("A.", 1000) + "\"\n",
       0, 0, ""},
      // The longest text a show holds, every character escaped, fits the limit.
      {"LongestTextWrittenAsEscapes", EscapedText(showlib::kMaxTextBytes), 0, 0, ""},
  };
  return cases;
}

class ShowBoundTest : public testing::TestWithParam<BoundCase> {};

// The expected message is about the limit itself and not about TOML, so a show that the parser
// rejected for a reason of its own would not pass.
TEST_P(ShowBoundTest, IsRefusedBeforeItIsParsed) {
  const BoundCase& bound = GetParam();
  const TempDir dir;
  sktest::WriteBytes(dir / "my.show", Bytes(bound.show));
  for (const std::string command : {"run", "page"}) {
    std::vector<std::string> args{command, "--headless", "--frames", "3", "my.show"};
    if (command == "page") args = {command, "my.show", "--site", (dir / "site").string()};
    const sktest::RunResult result = sktest::RunScrollkit(args, dir.path());
    if (bound.said.empty()) {
      // An accepted show ends differently by command: run plays it and gives 0, while page goes on
      // to the site, which does not exist, and gives the not-found status.
      EXPECT_EQ(result.exit_code, command == "page" ? vpc::exit_status::kNotFound : 0)
          << result.err;
      continue;
    }
    EXPECT_EQ(result.exit_code, vpc::exit_status::kBadData) << command << ": " << result.err;
    const std::string where = "scrollkit: my.show:" + std::to_string(bound.line) + ":" +
                              std::to_string(bound.column) + ": ";
    // Only the first 200 characters are printed on a failure, since a message that wrongly
    // repeated its input could be hundreds of kilobytes long.
    EXPECT_EQ(result.err.rfind(where, 0), 0u) << command << ": " << result.err.substr(0, 200);
    EXPECT_NE(result.err.find(bound.said), std::string::npos) << result.err.substr(0, 200);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShowBoundTest, testing::ValuesIn(BoundCases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// `said` is the message with the control character written out as text, and `not_said` is the raw
// form of the same thing. Both are needed: a message could hold the escaped name and still print
// the raw one elsewhere.
struct NameCase {
  const char* name;
  std::string show;
  std::string said;
  std::string not_said;  // a raw byte that must not reach the terminal
};

const std::vector<NameCase>& NameCases() {
  // The doubled backslashes leave the escapes for the TOML parser, so the show file holds plain
  // text and the control character appears only once it is parsed. The NUL to look for is built as
  // std::string(1, '\0'), because the literal "\0" would give an empty string, which find reports
  // at position 0 of any message.
  static const std::vector<NameCase> cases = {
      {"NulInAFontName", "effect = \"simple\"\nfont = \"FONT000.GLY\\u0000.png\"\n",
       "font holds a NUL character", std::string(1, '\0')},
      {"NulInTheText", "effect = \"simple\"\ntext = \"A\\u0000B\"\n", "text holds a NUL character",
       std::string(1, '\0')},
      {"EscapeSequenceInAFontName", "effect = \"simple\"\nfont = \"\\u001B[2J.GLY\"\n",
       "\\x1B[2J.GLY not found", "\x1B"},
      {"LineEndInAnUnknownKey", "effect = \"simple\"\n\"a\\nb\" = 1\n", "unknown key \"a\\x0Ab\"",
       "a\nb"},
  };
  return cases;
}

class ShowNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ShowNameTest, IsRefusedInOneLineWithControlCharactersEscaped) {
  const NameCase& name = GetParam();
  const TempDir dir;
  sktest::WriteBytes(dir / "my.show", Bytes(name.show));
  const sktest::RunResult result =
      sktest::RunScrollkit({"run", "--headless", "--frames", "3", "my.show"}, dir.path());
  EXPECT_EQ(result.exit_code, vpc::exit_status::kBadData) << result.err;
  EXPECT_NE(result.err.find(name.said), std::string::npos) << result.err;
  // For the key with a line end this looks for the two letters with a real line break between
  // them; the escaped form in the message does not match it.
  EXPECT_EQ(result.err.find(name.not_said), std::string::npos) << result.err;
  // The line count backs this up: a line end let through from the show would make two lines out of
  // one message.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, ShowNameTest, testing::ValuesIn(NameCases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
