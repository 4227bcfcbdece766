// SPDX-License-Identifier: MIT
// A show: a small TOML file that names an effect of the pack, the text it
// scrolls (or showtext's five lines) and the font and palette files it uses
// instead of its own. Reading one checks everything the program will meet,
// so a mistake is reported with the show file, line and column before the
// program starts.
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
  std::vector<std::string> text_lines;  // line 0 is a scroller's text
  std::string font_file;                // absolute; empty: the effect's own
  std::string palette_file;             // absolute; empty: the effect's own
  // A font brought in from a BMFont descriptor (.fnt) or a PNG sheet: the
  // .GLY image, and the .PAL image when no palette file is named.
  std::vector<std::uint8_t> imported_font;
  std::vector<std::uint8_t> imported_palette;
  std::vector<std::string> warnings;  // of the import, for the user
};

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
ShowResult ParseShow(std::string_view text, const std::string& file,
                     const std::filesystem::path& pack_data = {});
// Reads and parses the show file `path`.
ShowResult ReadShow(const std::string& path, const std::filesystem::path& pack_data = {});

// A commented starting show for `effect` that plays as it stands; `font`
// (a name as it should appear in the file) and `text` may be empty.
std::string StarterShow(const Effect& effect, const std::string& font,
                        const std::string& text = {});
// `text` as a TOML basic string, quotes included.
std::string TomlString(std::string_view text);

}  // namespace showlib
