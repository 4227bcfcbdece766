// SPDX-License-Identifier: MIT
// A show: a small TOML file that names an effect of the pack, the text it
// scrolls (or showtext's five lines) and the font and palette files it uses
// instead of its own. Reading one checks everything the program will meet,
// so a mistake is reported with the show file, line and column before the
// program starts.
//
// A show may come from anyone, so it reaches only its own files: a name
// resolves inside the show's folder and its subfolders (a descriptor's page
// inside the descriptor's folder), or to one of the pack's fonts and
// palettes. An absolute name, a ".." that leaves the folder or a link that
// leads out is refused, unless the person running the show allows it for
// the run (ShowReadOptions::allow_files_outside). Only what the programs use
// is kept: the font's bytes and the 768 bytes of a palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace showlib {

inline constexpr std::size_t kMaxTextBytes = 65536;
inline constexpr std::size_t kShowtextLines = 5;
inline constexpr std::size_t kShowtextLineBytes = 255;

struct Effect {
  std::string_view name;
  bool draws_lines;           // showtext: five lines instead of a scroll text
  std::string_view own_font;  // the file stem of its own font and palette
};

// The programs a show can run: those that read a font file.
std::span<const Effect> Effects();
const Effect* FindEffect(std::string_view name);
// "simple, sinestrip, ..." for messages and help.
std::string EffectList();

struct Show {
  std::string effect;
  bool has_text = false;
  // Line 0 is a scroller's text. As the program gets it: in code page 437,
  // fitted to the show's font (text_fit.h) when the font is known.
  std::vector<std::string> text_lines;
  std::string font_file;     // absolute; empty: the effect's own
  std::string palette_file;  // absolute; empty: the effect's own
  // A font brought in from a BMFont descriptor (.fnt) or a PNG sheet: the
  // .GLY image, and the .PAL image when no palette file is named.
  std::vector<std::uint8_t> imported_font;
  std::vector<std::uint8_t> imported_palette;
  std::vector<std::string> warnings;  // of the import and the text, for the user
  std::vector<std::string> notes;     // said once: the text is shown in capitals
  // The bytes of font_file and palette_file as they were checked: the
  // font's records and the 768 bytes of the palette the programs read.
  std::vector<std::uint8_t> font_bytes;
  std::vector<std::uint8_t> palette_bytes;
};

struct ShowReadOptions {
  // Names may lead anywhere: for a user's own show that names, say,
  // /home/me/fonts/X.GLY (the command line's --allow-files-outside).
  bool allow_files_outside = false;
};

// The most bytes read of a file a show names: a .GLY font is bounded by
// fontlib::kFontFileLimit; these are the others.
inline constexpr std::size_t kMaxDescriptorFileBytes = std::size_t{16} << 20;  // .fnt
inline constexpr std::size_t kMaxPictureFileBytes = std::size_t{96} << 20;     // .png

// The option of `scrollkit run`, `page` and `play` that allows names outside.
inline constexpr std::string_view kAllowOutsideOption = "--allow-files-outside";

// A page picture a BMFont descriptor names (`page file=`), read only from the
// descriptor's folder and its subfolders unless `allow_outside`; throws
// interchange::FileError naming the page and the reason.
std::vector<std::uint8_t> ReadDescriptorPage(const std::filesystem::path& descriptor,
                                             const std::string& file, bool allow_outside);

struct ShowError {
  std::string file;
  std::size_t line = 1;
  std::size_t column = 1;
  std::string message;
  // "FILE:LINE:COLUMN: MESSAGE"
  std::string Format() const;
};

struct ShowResult {
  std::optional<Show> show;
  ShowError error;  // when there is no show
};

// Parses the text of show file `file`; a relative font or palette name is
// looked up in the folder of `file`, then in `pack_data` (the pack's own
// fonts and palettes) when given. The files named are read and checked.
// A text larger than kMaxShowBytes (toml_guard.h) is refused unparsed.
ShowResult ParseShow(std::string_view text, const std::string& file,
                     const std::filesystem::path& pack_data = {},
                     const ShowReadOptions& options = {});
// Reads and parses the show file `path`.
ShowResult ReadShow(const std::string& path, const std::filesystem::path& pack_data = {},
                    const ShowReadOptions& options = {});

// `text` with control characters written as \xNN, for one line of a message.
std::string Printable(std::string_view text);

// A commented starting show for `effect` that plays as it stands; `font`
// (a name as it should appear in the file), `text` and `grid` (the cells of
// a PNG sheet font, "WxH") may be empty.
std::string StarterShow(const Effect& effect, const std::string& font, const std::string& text = {},
                        const std::string& grid = {});
// `text` as a TOML basic string, quotes included.
std::string TomlString(std::string_view text);

}  // namespace showlib
