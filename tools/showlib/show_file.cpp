// SPDX-License-Identifier: MIT
#include "tools/showlib/show_file.h"

#include <toml++/toml.h>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "roster_programs.h"
#include "tools/fontlib/font_file.h"
#include "tools/fontlib/input_file.h"
#include "tools/interchange/bmfont.h"
#include "tools/interchange/font_import.h"
#include "tools/interchange/format_error.h"
#include "tools/shared/quoted_string.h"
#include "tools/showlib/text_fit.h"
#include "tools/showlib/toml_guard.h"

namespace showlib {

namespace fs = std::filesystem;

namespace {

// The roster's programs that take a show, in its order; a text screen draws
// lines.
constexpr auto kEffects = [] {
  // The array's size must be a compile-time constant, so the roster is walked twice: once to
  // count, once to fill. Both passes test takes_show and have to stay in step; otherwise entries
  // are left blank or next runs past the end.
  constexpr auto count = static_cast<std::size_t>(std::ranges::count_if(
      roster::kPrograms, [](const roster::Program& program) { return program.takes_show; }));
  std::array<Effect, count> effects{};
  std::size_t next = 0;
  for (const roster::Program& program : roster::kPrograms) {
    if (program.takes_show) {
      // The roster's order is kept, and EffectList shows the names in this order.
      effects[next++] = {program.name, program.kind == roster::Kind::kText, program.font};
    }
  }
  return effects;
}();

// ReadTable refuses a key that is not listed here before it looks at any value, so a new key has
// to be added here, to kKeyList for the message, and to the array's size.
constexpr std::array<std::string_view, 7> kKeys{"effect",  "text", "lines", "font",
                                                "palette", "grid", "case"};
constexpr std::string_view kKeyList = "effect, text, lines, font, palette, grid, case";
constexpr std::string_view kAsWritten = "as written";
constexpr std::string_view kCapitals = "capitals";
// ParseGrid spells this bound out in its message as 255, so the two change together.
constexpr int kMaxCell = 255;

// The program's heap, less what its own code keeps there: a font whose
// glyphs do not fit would stop the program with a run-time error.
constexpr std::size_t kGlyphHeapBytes = 500 * 1024;
// Added once for each glyph, so many small glyphs can fill the heap before their pixels do: 100
// glyphs of 5,110 bytes are 511,000 bytes of pixels, under the 512,000 allowed, but come to
// 512,600 with this and are refused.
constexpr std::size_t kHeapBlockOverhead = 16;

// Raised inside the parser and turned into a ShowError at the top.
struct Mistake {
  // Counts from 1. A position of 0 is raised to 1 in ParseShow.
  toml::source_position where;
  std::string message;
};

// Being noreturn lets functions with a result, such as KeepCase and ImportFont, end in a call to
// it. Mistake has no base class, so the handlers for other errors on the way up let it pass
// through to ParseShow.
[[noreturn]] void Refuse(const toml::node& node, std::string message) {
  throw Mistake{node.source().begin, std::move(message)};
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// `key` is only the subject of the messages, not a lookup: CheckedLines passes "each line" for the
// items of its list. `what` completes the sentence for a value of the wrong type.
std::string StringOf(const toml::node& node, std::string_view key, std::string_view what) {
  const toml::value<std::string>* value = node.as_string();
  if (value == nullptr) Refuse(node, std::string(key) + " must be a string: " + std::string(what));
  // A NUL would end the name or text early where the programs read it.
  if (value->get().find('\0') != std::string::npos)
    Refuse(node,
           std::string(key) + " holds a NUL character (\\u0000), which a show cannot pass on");
  // The parser is given the text GuardForParser returned, not the show's own, so a string taken
  // from a node is turned back here before anything compares, measures or prints it.
  return RestoreFromParser(value->get());
}

std::string Lower(std::string text) {
  // Going through unsigned char keeps bytes of 0x80 and above from reaching tolower as negative
  // numbers, for which its behaviour is undefined.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return text;
}

// Where a show's relative names are looked up: beside the show, then among
// the pack's own data files (so `font = "FONT003.GLY"` names the pack's).
struct Folders {
  // ParseShow makes this absolute and normal; Within compares names part by part and relies on
  // that.
  fs::path show;
  fs::path pack_data;  // empty: none
  bool allow_outside = false;
};

constexpr std::string_view kOutsideAdvice =
    "; a show reaches only the files in its folder and its subfolders and the pack's fonts "
    "(allow others for this run with --allow-files-outside)";

// Compares names only and follows no links. For the folder /a/b, /a/b/c.gly gives "c.gly" and is
// inside, while /a/x.gly gives "../x.gly" and is not. `path` must be normalised first:
// /a/b/c/../../x would give "c/../../x", whose first part hides the way out. The folder itself
// counts as inside, and an empty result, where no relative name exists, counts as outside.
bool Within(const fs::path& folder, const fs::path& path) {
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// `path` (already inside `folder` by its name) with its links followed; a
// link that leads out of `folder` is refused. A name that is not there is
// left as it is, for the caller to report as not found.
fs::path Followed(const toml::node& node, const fs::path& folder, const fs::path& path,
                  std::string_view kind, bool allow_outside) {
  // The overloads that take an error_code are used because the others throw filesystem_error,
  // which ParseShow does not catch.
  std::error_code error;
  // symlink_status looks at the link and not at its target, so a link whose target is missing
  // still counts as there and has its destination checked below.
  if (!fs::exists(fs::symlink_status(path, error))) return path;
  const fs::path real = fs::weakly_canonical(path, error);
  if (error) return path;
  if (allow_outside) return path;
  // The folder's own links are followed too. If /shows is a link to /data/shows, a font in it is
  // really /data/shows/X.GLY, which lies inside the followed folder but not inside /shows as
  // written.
  const fs::path real_folder = fs::weakly_canonical(folder, error);
  if (error || !Within(real_folder, real)) {
    Refuse(node, std::string(kind) + " " + path.string() + " is a link to " + real.string() +
                     ", outside " + folder.string() + std::string(kOutsideAdvice));
  }
  // The followed name is returned so that the file opened later is the one compared here.
  // ReadTable then takes the font's extension, and the place of its palette, from the link's
  // target and not from the link.
  return real;
}

// The folder a resolved name lies in: the show's, or the pack's.
fs::path FolderOf(const Folders& folders, const fs::path& path) {
  std::error_code error;
  // Resolve hands back followed names when outside files are not allowed, so both folders are
  // followed before comparing. The show's folder wins when it lies within the pack's: a file in
  // both belongs to the show.
  if (!folders.pack_data.empty() && Within(fs::weakly_canonical(folders.pack_data, error), path) &&
      !Within(fs::weakly_canonical(folders.show, error), path))
    return folders.pack_data;
  return folders.show;
}

// One of the pack's fonts and palettes: a plain name of a .GLY or .PAL file.
bool PackDataName(const fs::path& path) {
  // The extension is compared in small letters, so FONT003.GLY and font003.gly both qualify. A
  // name with any folder in it, such as sub/FONT003.GLY, does not and is looked up beside the show
  // only.
  const std::string extension = Lower(path.extension().string());
  return path.has_filename() && path == path.filename() &&
         (extension == ".gly" || extension == ".pal");
}

fs::path Resolve(const Folders& folders, const std::string& name, const toml::node& node,
                 std::string_view kind) {
  const fs::path path(name);
  // With outside names allowed, any relative name may fall back to the pack, not just a plain .GLY
  // or .PAL. A file beside the show still comes first, and a name found in neither place is
  // returned as the one beside the show, so that "not found" names the folder the user expects.
  if (folders.allow_outside) {
    if (path.is_absolute()) return path.lexically_normal();
    const fs::path beside = (folders.show / path).lexically_normal();
    std::error_code error;
    if (fs::exists(beside, error) || folders.pack_data.empty()) return beside;
    const fs::path in_pack = (folders.pack_data / path).lexically_normal();
    return fs::exists(in_pack, error) ? in_pack : beside;
  }
  if (path.is_absolute()) {
    Refuse(node,
           std::string(kind) + " " + name + " is an absolute name" + std::string(kOutsideAdvice));
  }
  // Normalising comes before the test, so ".." is judged by where it ends: for a show in /s,
  // "sub/../X.GLY" becomes /s/X.GLY and is accepted, "../X.GLY" becomes /X.GLY and is refused.
  const fs::path beside = (folders.show / path).lexically_normal();
  if (!Within(folders.show, beside)) {
    Refuse(node, std::string(kind) + " " + name + " leads outside " + folders.show.string() +
                     std::string(kOutsideAdvice));
  }
  std::error_code error;
  // A link beside the show counts as there even when its target is missing, so it is judged by
  // Followed and never silently replaced by a pack file of the same name.
  if (fs::exists(fs::symlink_status(beside, error)) || folders.pack_data.empty() ||
      !PackDataName(path)) {
    return Followed(node, folders.show, beside, kind, false);
  }
  const fs::path in_pack = (folders.pack_data / path).lexically_normal();
  // Found in neither folder: the name beside the show goes back, and ReadNamedFile reports that
  // one as not found.
  if (!fs::exists(in_pack, error)) return beside;
  return Followed(node, folders.pack_data, in_pack, kind, false);
}

// Whole multiples are shown in MiB and everything else in bytes: 16777216 gives "16 MiB", 1000
// gives "1000 bytes".
std::string SizeText(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB"
                           : std::to_string(bytes) + " bytes";
}

// What a file a show names may be, and its name in a refusal.
struct NamedKind {
  const char* name;   // "font", "palette": the kind the show's key names
  const char* what;   // "BMFont descriptor": for the refusal of a larger file
  std::size_t limit;  // the most bytes read
  bool refuse_larger;
};

// A file over its limit is refused for these three kinds, because only its beginning would be read
// and parsed. A palette is the exception: a longer file is accepted and its first bytes used.
constexpr NamedKind kGlyphFile{"font", "font file", fontlib::kFontFileLimit, true};
constexpr NamedKind kDescriptorFile{"font", "BMFont descriptor", kMaxDescriptorFileBytes, true};
constexpr NamedKind kSheetFile{"font", "PNG sheet", kMaxPictureFileBytes, true};
// The programs read the first 768 bytes of a palette, and so does the show.
constexpr NamedKind kPaletteFile{"palette", "palette", fontlib::kPaletteBytes, false};

std::vector<std::uint8_t> ReadNamedFile(const toml::node& node, const fs::path& path,
                                        const NamedKind& kind) {
  const std::string name = std::string(kind.name) + " " + path.string();
  std::error_code error;
  // Missing names and folders are sorted out before the read so that each gets a plain message of
  // its own; whatever else goes wrong arrives as a FileFailure and is reported at the same node.
  if (!fs::exists(path, error)) Refuse(node, name + " not found");
  if (fs::is_directory(path, error)) Refuse(node, name + " is a folder, not a file");
  const tools::InputKind input{kind.what, kind.limit, false, ""};
  tools::InputFile file;
  try {
    file = tools::ReadInputFile(path.string(), input);
  } catch (const tools::FileFailure& failure) {
    Refuse(node, "cannot read " + name + ": " + failure.what());
  }
  // The test uses the file's full size, not bytes.size(), since no more than the limit is read
  // into bytes.
  if (kind.refuse_larger && file.file_size > kind.limit) {
    Refuse(node, name + " has " + std::to_string(file.file_size) + " bytes, larger than the " +
                     SizeText(kind.limit) + " a " + kind.what + " may be");
  }
  // A member of a local is not moved on return by itself; without std::move the whole buffer would
  // be copied.
  return std::move(file.bytes);
}

// Applies to the pack's own format and to imported fonts alike, so ReadTable calls it for an
// import and CheckFont for a .GLY file. Codes without a glyph are null and cost nothing.
void CheckGlyphRoom(const toml::node& node, const fs::path& path, const fontlib::FontFile& font) {
  std::size_t heap = 0;
  for (const fontlib::GlyphRecord* glyph : fontlib::LoadedGlyphs(font)) {
    if (glyph != nullptr) heap += glyph->pixels.size() + kHeapBlockOverhead;
  }
  if (heap > kGlyphHeapBytes) {
    Refuse(node, "font " + path.string() + " needs " + std::to_string(heap / 1024) +
                     " KiB for its glyphs; the programs have room for " +
                     std::to_string(kGlyphHeapBytes / 1024) + " KiB");
  }
}

// Damage is refused before the glyphs are measured, so CheckGlyphRoom sees only a font that was
// read whole. The result is the file's bytes, not the parsed font, because the show keeps the
// bytes; ReadTable parses them again for the codes.
std::vector<std::uint8_t> CheckFont(const toml::node& node, const fs::path& path) {
  std::vector<std::uint8_t> bytes = ReadNamedFile(node, path, kGlyphFile);
  const fontlib::FontReadResult font = fontlib::ReadFont(bytes);
  if (font.damage) {
    Refuse(node, "font " + path.string() + " is damaged at byte " +
                     std::to_string(font.damage->record_offset) + ": " + font.damage->what);
  }
  CheckGlyphRoom(node, path, font.font);
  return bytes;
}

// grid = "WxH": the cells of a PNG sheet, 1 to 255 pixels each way.
interchange::SheetGrid ParseGrid(const toml::node& node) {
  const std::string text = StringOf(node, "grid", "the cells of a PNG sheet, e.g. \"8x16\"");
  interchange::SheetGrid grid;
  // Splits at the first small x. "8x16" gives 8 and 16; "8x16x2" leaves "16x2" for the height and
  // is refused, because the number stops before its end.
  const auto x = text.find('x');
  const auto number = [&](std::string_view part, int& value) {
    // from_chars takes no leading space or plus sign, and reports an empty part or a number too
    // large for int as an error. Checking that it stopped at the end of the part refuses trailing
    // characters, as in "8 x16".
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    return error == std::errc() && end == part.data() + part.size() && value >= 1 &&
           value <= kMaxCell;
  };
  if (x == std::string::npos || !number(std::string_view(text).substr(0, x), grid.cell_width) ||
      !number(std::string_view(text).substr(x + 1), grid.cell_height)) {
    Refuse(node, "grid must be \"WxH\" with W and H from 1 to 255, not " + Quoted(text));
  }
  return grid;
}

// A descriptor's page: a name inside the descriptor's folder (or anywhere,
// when the run allows it), read as a picture of at most kMaxPictureFileBytes.
std::vector<std::uint8_t> ReadPageWithin(const fs::path& descriptor, const std::string& file,
                                         bool allow_outside) {
  std::string name = file;
  std::replace(name.begin(), name.end(), '\\', '/');  // names written on Windows
  // Checked before the name becomes a path, because the system's file calls end a name at a NUL
  // and would open a different file from the one checked.
  if (name.find('\0') != std::string::npos)
    throw interchange::FileError("the page name " + Printable(name) + " holds a NUL byte");
  // Absolute, so that a descriptor named without a folder has one to stay in.
  const fs::path folder = fs::absolute(descriptor).parent_path();
  fs::path page = fs::path(name).is_absolute() ? fs::path(name) : folder / name;
  if (!allow_outside) {
    // Normalised first so that Within sees through "..", as in Resolve.
    page = page.lexically_normal();
    std::error_code error;
    const fs::path real_folder = fs::weakly_canonical(folder, error);
    const fs::path real = fs::weakly_canonical(page, error);
    // Two tests, since either alone lets something through: the names catch ".." and the followed
    // paths catch a link inside the folder that leads out of it. An absolute name is refused even
    // when it points into the folder.
    if (fs::path(name).is_absolute() || !Within(folder, page) || !Within(real_folder, real)) {
      throw interchange::FileError("page file " + name + " lies outside " + folder.string() +
                                   "; a descriptor reaches only the pictures in its folder and "
                                   "its subfolders (allow others for this run with "
                                   "--allow-files-outside)");
    }
    // From here on the followed path is used, so the picture read is the one that was compared.
    page = real;
  }
  return tools::ReadFileBytes(page.string(),
                              tools::InputKind{"a page picture", kMaxPictureFileBytes, true, ""});
}

// A BMFont descriptor with its page pictures, or a PNG sheet of `grid`
// cells, as a pack font; matched to `palette` when one is named.
interchange::ImportedFont ImportFont(const toml::node& node, const fs::path& path,
                                     const toml::node* grid,
                                     const std::optional<fontlib::Palette>& palette,
                                     bool allow_outside) {
  // The extension alone decides between sheet and descriptor. ReadTable calls this only for .fnt
  // and .png, so anything but .png is a descriptor here.
  const bool sheet = Lower(path.extension().string()) == ".png";
  const std::vector<std::uint8_t> bytes =
      ReadNamedFile(node, path, sheet ? kSheetFile : kDescriptorFile);
  interchange::ImportOptions options;
  // When no palette is named this stays empty, and ReadTable keeps the palette the import returns.
  options.palette = palette;
  try {
    if (sheet) {
      if (grid == nullptr) {
        Refuse(node, "font " + path.string() +
                         " is a PNG sheet: give its cells with grid = \"WxH\", e.g. \"8x16\"");
      }
      // A malformed grid is reported at the grid key and not at the font, because ParseGrid's
      // Mistake passes the handlers below untouched.
      return interchange::ImportSheet(bytes, ParseGrid(*grid), options);
    }
    const interchange::BmReadResult read = interchange::ReadBmFont(bytes);
    // Called by ImportBmFont for the pages it needs. Paths are taken from the descriptor's folder,
    // not the show's, and a FileError raised in it is caught below and reported at the show's font
    // key.
    const auto load_page = [&](const std::string& file) {
      return ReadPageWithin(path, file, allow_outside);
    };
    return interchange::ImportBmFont(read.font, load_page, options);
  } catch (const interchange::FormatError& error) {
    Refuse(node, "font " + path.string() + ": " + error.what());
  } catch (const interchange::FileError& error) {
    Refuse(node, "font " + path.string() + ": " + error.what());
  }
}

// The 768 bytes the programs read; a file too short is refused.
fontlib::Palette CheckPalette(const toml::node& node, const fs::path& path) {
  const std::vector<std::uint8_t> bytes = ReadNamedFile(node, path, kPaletteFile);
  try {
    return fontlib::ReadPalette(bytes);
  } catch (const tools::Failure& failure) {
    Refuse(node, "palette " + path.string() + " cannot be used: " + failure.what());
  }
}

// The palette beside a font: the same name with .PAL (or .pal, as the
// font's extension is written).
fs::path PaletteBeside(const fs::path& font) {
  const std::string extension = font.extension().string();
  // FONT.GLY leads to FONT.PAL and font.gly to font.pal; a mixed extension such as .Gly counts as
  // not small and leads to .PAL. The case matters where file names are case-sensitive.
  const bool lower = extension == Lower(extension);
  fs::path palette = font;
  palette.replace_extension(lower ? ".pal" : ".PAL");
  return palette;
}

std::string CheckedText(const toml::node& node) {
  const std::string text =
      StringOf(node, "text", "the text the effect scrolls, e.g. text = \"HELLO WORLD   \"");
  // Sizes are counted in bytes of the text as written, before FitText changes it. 65536 bytes
  // pass, 65537 are refused.
  if (text.empty()) Refuse(node, "text is empty: the effect needs at least one character");
  if (text.size() > kMaxTextBytes) {
    Refuse(node, "text has " + std::to_string(text.size()) + " bytes; a show holds at most " +
                     std::to_string(kMaxTextBytes));
  }
  return text;
}

// Unlike a scroll text, an empty list and empty lines are accepted: an empty string holds the
// place of a blank line.
std::vector<std::string> CheckedLines(const toml::node& node) {
  const toml::array* array = node.as_array();
  if (array == nullptr) {
    Refuse(node, "lines must be a list of strings, e.g. lines = [\"ONE\", \"TWO\"]");
  }
  if (array->size() > kShowtextLines) {
    Refuse(node, "showtext draws at most 5 lines; this list has " + std::to_string(array->size()));
  }
  std::vector<std::string> lines;
  // Mistakes in a line are reported at that item's position, so in a list spread over several
  // lines the error points to the right one.
  for (const toml::node& item : *array) {
    const std::string line = StringOf(item, "each line", "lines = [\"ONE\", \"TWO\"]");
    if (line.size() > kShowtextLineBytes) {
      Refuse(item, "showtext draws lines of at most 255 characters; this one has " +
                       std::to_string(line.size()));
    }
    lines.push_back(line);
  }
  return lines;
}

// case = "as written" keeps small letters a font lacks; "capitals" (the
// default) draws them as their capitals.
bool KeepCase(const toml::node* node) {
  if (node == nullptr) return false;
  const std::string value = StringOf(*node, "case", "\"as written\" or \"capitals\"");
  // The values are compared exactly, so "Capitals" is refused and not taken for "capitals".
  if (value == kAsWritten) return true;
  if (value == kCapitals) return false;
  Refuse(*node, "case must be \"as written\" or \"capitals\", not " + Quoted(value));
}

// The codes the show's font draws: its records for the codes a font table
// holds. Without a font of its own the show takes the effect's, from the
// pack's data; nullopt when that cannot be read (no pack data given).
std::optional<DrawnCodes> CodesOfFont(const fontlib::FontFile& font) {
  DrawnCodes drawn{};
  const auto glyphs = fontlib::LoadedGlyphs(font);
  // Glyph i belongs to code kFirstCode + i. Codes outside the font's table keep the false they
  // start with and count as not drawn.
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    drawn[static_cast<std::size_t>(fontlib::kFirstCode) + i] = glyphs[i] != nullptr;
  return drawn;
}

std::optional<DrawnCodes> CodesOfOwnFont(const Effect& effect, const fs::path& pack_data) {
  // A missing font is no mistake of the show here, since it names none: the caller gets nullopt
  // and FitText leaves the text unfitted.
  if (pack_data.empty() || effect.own_font.empty()) return std::nullopt;
  try {
    const tools::InputFile file =
        tools::ReadInputFile((pack_data / (std::string(effect.own_font) + ".GLY")).string(),
                             tools::InputKind{"font file", fontlib::kFontFileLimit, false, ""});
    return CodesOfFont(fontlib::ReadFont(file.bytes).font);
  } catch (const tools::FileFailure&) {
    return std::nullopt;
  }
}

// The text as the program draws it with `drawn`: see text_fit.h.
void FitText(Show& show, const std::optional<DrawnCodes>& drawn, bool keep_case) {
  // Without known codes the text stays exactly as the show gave it, with neither a note nor a
  // warning.
  if (!show.has_text || !drawn) return;
  FittedText fitted = FitTextToFont(show.text_lines, *drawn, keep_case);
  show.text_lines = std::move(fitted.lines);
  if (fitted.in_capitals) show.notes.push_back(CapitalsNotice());
  // Appended, so that the warnings of an import stay in front; this is why ReadTable fits the text
  // last.
  if (!fitted.missing.empty()) show.warnings.push_back(fitted.missing);
}

Show ReadTable(const toml::table& table, const Folders& folders) {
  // Keys are checked before any value, so a misspelt key is reported as such and not as the lack
  // of the one that was meant. The position is the key's own, not its value's.
  for (auto&& [key, node] : table) {
    const std::string name = RestoreFromParser(key.str());
    if (std::find(kKeys.begin(), kKeys.end(), name) == kKeys.end()) {
      throw Mistake{key.source().begin, "unknown key " + Quoted(name) + " (a show knows " +
                                            std::string(kKeyList) + ")"};
    }
  }
  const toml::node* effect_node = table.get("effect");
  if (effect_node == nullptr) {
    // There is no node to point at when the key is absent, so the start of the file is given.
    throw Mistake{{1, 1},
                  "no effect: name one with effect = \"simple\" (effects: " + EffectList() + ")"};
  }
  const std::string effect_name = StringOf(*effect_node, "effect", "one of " + EffectList());
  const Effect* effect = FindEffect(effect_name);
  if (effect == nullptr) {
    Refuse(*effect_node,
           "unknown effect " + Quoted(effect_name) + " (effects: " + EffectList() + ")");
  }
  Show show;
  show.effect = effect->name;
  const toml::node* text = table.get("text");
  const toml::node* lines = table.get("lines");
  // With the next test this leaves at most one of text and lines, whichever suits the effect. With
  // neither, has_text stays false and FitText does nothing.
  if (effect->draws_lines && text != nullptr) {
    Refuse(*text, "showtext draws five lines, not a scroll text: give lines = [\"...\", ...]");
  }
  if (!effect->draws_lines && lines != nullptr) {
    Refuse(*lines, effect_name + " scrolls one text, not lines: give text = \"...\"");
  }
  if (text != nullptr) {
    show.has_text = true;
    show.text_lines = {CheckedText(*text)};
  }
  if (lines != nullptr) {
    show.has_text = true;
    show.text_lines = CheckedLines(*lines);
  }
  const bool keep_case = KeepCase(table.get("case"));
  std::optional<DrawnCodes> drawn;
  const toml::node* font = table.get("font");
  const toml::node* palette = table.get("palette");
  const toml::node* grid = table.get("grid");
  std::optional<fontlib::Palette> named_palette;
  // The palette is read before the font, because ImportFont matches an imported font's colours to
  // it.
  if (palette != nullptr) {
    const fs::path path =
        Resolve(folders, StringOf(*palette, "palette", "a .PAL file"), *palette, "palette");
    named_palette = CheckPalette(*palette, path);
    show.palette_file = path.string();
    show.palette_bytes.assign(named_palette->begin(), named_palette->end());
  }
  const fs::path font_path =
      font != nullptr
          ? Resolve(folders, StringOf(*font, "font", "a .GLY, .fnt or .png file"), *font, "font")
          : fs::path();
  const std::string kind = Lower(font_path.extension().string());
  // Without a font the path is empty and so is its extension, so a grid with no font is refused
  // here as well.
  if (grid != nullptr && kind != ".png") Refuse(*grid, "grid is for a font that is a PNG sheet");
  if (font != nullptr && (kind == ".fnt" || kind == ".png")) {
    const interchange::ImportedFont imported =
        ImportFont(*font, font_path, grid, named_palette, folders.allow_outside);
    CheckGlyphRoom(*font, font_path, imported.font);
    show.imported_font = fontlib::FontBytes(imported.font);
    // A named palette is already in palette_bytes; the import's own is kept only when there is
    // none, so the show never carries both.
    if (palette == nullptr) {
      show.imported_palette.assign(imported.palette.begin(), imported.palette.end());
    }
    // Assigned and not appended, so it has to come before FitText adds its own warning.
    show.warnings = imported.warnings;
    drawn = CodesOfFont(imported.font);
  } else if (font != nullptr) {
    if (kind != ".gly") {
      Refuse(*font, "font " + font_path.string() +
                        " is none of the fonts a show takes: a .GLY font (with its .PAL), a "
                        "BMFont descriptor (.fnt) or a PNG sheet (.png, with grid = \"WxH\")");
    }
    const fs::path& path = font_path;
    show.font_bytes = CheckFont(*font, path);
    show.font_file = path.string();
    drawn = CodesOfFont(fontlib::ReadFont(show.font_bytes).font);
    if (palette == nullptr) {
      // The palette's name is derived from a font already checked, yet the palette may itself be a
      // link, so it is followed and held to the folder the font came from.
      const fs::path beside = Followed(*font, FolderOf(folders, path), PaletteBeside(path),
                                       "palette", folders.allow_outside);
      std::error_code error;
      // Tested here although ReadNamedFile would notice too, because the show never wrote this
      // name: the message says where it came from and how to name another.
      if (!fs::exists(beside, error)) {
        Refuse(*font, "no palette for font " + path.string() + ": " + beside.string() +
                          " not found; name one with palette = \"...\"");
      }
      const fontlib::Palette beside_palette = CheckPalette(*font, beside);
      show.palette_file = beside.string();
      show.palette_bytes.assign(beside_palette.begin(), beside_palette.end());
    }
  } else {
    drawn = CodesOfOwnFont(*effect, folders.pack_data);
  }
  // Runs after all three font branches, since each supplies the codes in its own way: an import, a
  // .GLY file or the effect's own font.
  FitText(show, drawn, keep_case);
  return show;
}

}  // namespace

std::vector<std::uint8_t> ReadDescriptorPage(const std::filesystem::path& descriptor,
                                             const std::string& file, bool allow_outside) {
  return ReadPageWithin(descriptor, file, allow_outside);
}

std::span<const Effect> Effects() {
  return kEffects;
}

// The pointer leads into a constant array, so it stays valid for the whole run. Names are matched
// exactly, capitals included.
const Effect* FindEffect(std::string_view name) {
  const auto found = std::find_if(kEffects.begin(), kEffects.end(),
                                  [&](const Effect& effect) { return effect.name == name; });
  return found == kEffects.end() ? nullptr : &*found;
}

std::string EffectList() {
  std::string list;
  for (const Effect& effect : kEffects) {
    if (!list.empty()) list += ", ";
    list += effect.name;
  }
  return list;
}

std::string ShowError::Format() const {
  // The file name and the message may quote text from outside, so control characters are escaped
  // in both; a newline in a key would otherwise break the one-line format.
  return Printable(file) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
         Printable(message);
}

ShowResult ParseShow(std::string_view text, const std::string& file,
                     const std::filesystem::path& pack_data, const ShowReadOptions& options) {
  ShowResult result;
  // Set before anything can fail, so the handlers fill in only position and message. It stays set
  // on success too: whether there is a show is told by result.show, not by the error.
  result.error.file = file;
  // An empty pack_data is passed on untouched, because empty means no pack, and making it absolute
  // could turn it into a real folder.
  const Folders folders{fs::absolute(fs::path(file)).lexically_normal().parent_path(),
                        pack_data.empty() ? pack_data : fs::absolute(pack_data).lexically_normal(),
                        options.allow_files_outside};
  try {
    // The checks run from cheap to costly: size, then shape, then the guard, and only a text that
    // passes them all reaches the TOML parser.
    if (text.size() > kMaxShowBytes) {
      throw Mistake{{1, 1},
                    "the show has " + std::to_string(text.size()) + " bytes, larger than the " +
                        std::to_string(kMaxShowBytes / 1024) + " KiB a show may be"};
    }
    if (const std::optional<ShapeMistake> shape = CheckShape(text)) {
      throw Mistake{{static_cast<toml::source_index>(shape->line),
                     static_cast<toml::source_index>(shape->column)},
                    shape->message};
    }
    const GuardedText guarded = GuardForParser(text);
    if (guarded.refused_at) {
      throw Mistake{{static_cast<toml::source_index>(guarded.refused_at->first),
                     static_cast<toml::source_index>(guarded.refused_at->second)},
                    "a character of the private use plane 16 (U+100000 to U+10FFFF) cannot be "
                    "read in a show"};
    }
    const toml::table table = toml::parse(guarded.text, file);
    // Assigned only once ReadTable has returned, so a mistake halfway leaves no partly filled show
    // behind.
    result.show = ReadTable(table, folders);
  } catch (const toml::parse_error& error) {
    result.error.line = error.source().begin.line;
    result.error.column = error.source().begin.column;
    // The parser's description may quote the guarded text, so it is turned back as the strings
    // are.
    result.error.message = "not valid TOML: " + RestoreFromParser(error.description());
  } catch (const Mistake& mistake) {
    result.error.line = std::max<std::size_t>(1, mistake.where.line);
    result.error.column = std::max<std::size_t>(1, mistake.where.column);
    result.error.message = mistake.message;
  }
  return result;
}

ShowResult ReadShow(const std::string& path, const std::filesystem::path& pack_data,
                    const ShowReadOptions& options) {
  // No more than one byte past the largest show is read.
  constexpr tools::InputKind kShowInput{"a show", kMaxShowBytes + 1, false, "",
                                        "a show is a regular text file"};
  tools::InputFile file;
  try {
    file = tools::ReadInputFile(path, kShowInput);
  } catch (const tools::FileFailure& failure) {
    ShowResult result;
    result.error = {path, 1, 1, std::string("cannot read the show: ") + failure.what()};
    return result;
  }
  if (file.file_size > kMaxShowBytes) {
    ShowResult result;
    result.error = {path, 1, 1,
                    "the show has " + std::to_string(file.file_size) + " bytes, larger than the " +
                        std::to_string(kMaxShowBytes / 1024) + " KiB a show may be"};
    return result;
  }
  const std::vector<std::uint8_t>& bytes = file.bytes;
  // The view borrows file.bytes, which lives until ParseShow has returned; the Show it yields
  // holds strings and vectors of its own.
  return ParseShow(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                   path, pack_data, options);
}

std::string Printable(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    // Bytes of 0x80 and above pass unchanged, so UTF-8 letters stay whole. A newline becomes \x0A;
    // a backslash already in the text is not doubled.
    if (byte < 0x20 || byte == 0x7F) {
      // An escape takes four characters and the closing NUL, so eight bytes hold it.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    } else {
      out += ch;
    }
  }
  return out;
}

std::string TomlString(std::string_view text) {
  return tools::QuotedString(text, tools::kTomlQuoting);
}

std::string StarterShow(const Effect& effect, const std::string& font, const std::string& text,
                        const std::string& grid) {
  std::ostringstream out;
  out << "# A show for scrollkit. Play it:   scrollkit play THIS.show\n"
         "# Record it:  scrollkit run --headless --frames 701 --gif OUT.gif THIS.show\n"
         "#             scrollkit run --headless --frames 701 --video OUT.mp4 THIS.show\n"
         "# Every mistake is reported with its line and column.\n"
         "\n"
         "# The program that shows it: "
      << EffectList() << ".\neffect = \"" << effect.name << "\"\n\n";
  if (effect.draws_lines) {
    out << "# Up to five lines of up to 255 characters, drawn from the top.\n"
           "# The pack's fonts hold codes 32 to 93: space, digits, punctuation and\n"
           "# CAPITALS; small letters are shown as capitals (case = \"as written\"\n"
           "# keeps them), other characters are left out.\n"
           "lines = [";
    if (text.empty()) {
      out << "\"HELLO!\", \"THIS IS\", \"MY OWN\", \"SHOW\", \"OF TEXT\"";
    } else {
      // '|' parts the lines given on the command line.
      std::size_t start = 0;
      // "ONE||TWO" gives three lines, the middle one empty. After a closing bar, start equals the
      // text's length, which substr accepts, and a last empty line is written.
      for (std::size_t line = 0;; ++line) {
        const std::size_t bar = text.find('|', start);
        // For the last part bar is npos and the length comes out huge; substr cuts it to what is
        // left.
        out << (line == 0 ? "" : ", ")
            << TomlString(std::string_view(text).substr(start, bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
      }
    }
    out << "]\n\n";
  } else {
    out << "# The scroll text (up to 64 KiB), shown again from the start when it ends.\n"
           "# The pack's fonts hold codes 32 to 93: space, digits, punctuation and\n"
           "# CAPITALS; small letters are shown as capitals (case = \"as written\"\n"
           "# keeps them), other characters are left out. End with spaces for a pause.\n"
           "text = "
        << TomlString(text.empty()
                          ? "HELLO! THIS IS MY OWN SCROLLER, MADE WITH SCROLLKIT...        "
                          : text)
        << "\n\n";
  }
  out << "# The font and its palette, beside this file or among the pack's. A .GLY\n"
         "# font takes the .PAL beside it; a BMFont descriptor (.fnt) or a PNG sheet\n"
         "# (with grid = \"WxH\", its cells in code order from 32) brings its own colours\n"
         "# unless a palette is named. Without a font the effect uses its own ("
      << effect.own_font << ").\n";
  // Both keys are written as comments, so the show runs with the effect's own font until the user
  // fills them in. A grid is dropped in this case, because ReadTable refuses one without a PNG
  // font.
  if (font.empty()) {
    out << "# font = \"MYFONT.GLY\"\n# palette = \"MYFONT.PAL\"\n";
  } else {
    out << "font = " << TomlString(font) << "\n";
    if (!grid.empty()) out << "grid = " << TomlString(grid) << "\n";
    out << "# palette = \"MYFONT.PAL\"\n";
  }
  return out.str();
}

}  // namespace showlib
