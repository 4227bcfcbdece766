// SPDX-License-Identifier: MIT
#include "tools/showlib/text_fit.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string_view>

#include "tools/showlib/show_file.h"
#include "vpc/base/code_page_437.h"

namespace showlib {

namespace {

// One character of the text: the code it stands for in code page 437 (none
// for a character outside it) and its bytes as written.
struct Character {
  std::optional<std::uint8_t> code;
  std::string_view written;
  bool utf8 = true;  // false: a byte that is not UTF-8, taken as it stands
};

// The UTF-8 sequence at the start of `text` and its code point, or nullopt
// when it is not one (a stray byte, an overlong or unfinished form).
std::optional<std::pair<char32_t, std::size_t>> DecodeUtf8(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  std::size_t size = 0;
  char32_t code = 0;
  if (lead < 0x80) return std::pair{char32_t{lead}, std::size_t{1}};
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    code = lead & 0x07u;
  } else {
    return std::nullopt;
  }
  if (text.size() < size) return std::nullopt;
  for (std::size_t i = 1; i < size; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return std::nullopt;
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  const char32_t smallest = size == 2 ? 0x80 : size == 3 ? 0x800 : 0x10000;
  if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return std::pair{code, size};
}

std::optional<std::uint8_t> CodePageByte(char32_t code) {
  if (code < 0x80) return static_cast<std::uint8_t>(code);
  for (int b = 0x80; b < 256; ++b) {
    if (vpc::kCodePage437[b] == code) return static_cast<std::uint8_t>(b);
  }
  return std::nullopt;
}

Character NextCharacter(std::string_view text) {
  const std::optional<std::pair<char32_t, std::size_t>> decoded = DecodeUtf8(text);
  if (!decoded) return {static_cast<std::uint8_t>(text[0]), text.substr(0, 1), false};
  return {CodePageByte(decoded->first), text.substr(0, decoded->second)};
}

// The capital of a small letter of code page 437, or nullopt.
std::optional<std::uint8_t> CapitalOf(std::uint8_t code) {
  if (code >= 'a' && code <= 'z') return static_cast<std::uint8_t>(code - 'a' + 'A');
  // ç ü é ä å æ ö ñ and their capitals.
  constexpr std::pair<std::uint8_t, std::uint8_t> kPairs[] = {
      {0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E},
      {0x86, 0x8F}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};
  for (const auto& [small, capital] : kPairs) {
    if (code == small) return capital;
  }
  return std::nullopt;
}

std::string MissingList(const std::map<std::string, std::size_t>& missing,
                        const std::vector<std::string>& order) {
  std::string list;
  for (const std::string& character : order) {
    const std::size_t times = missing.at(character);
    list += (list.empty() ? "" : ", ") + ("\"" + Printable(character) + "\" (") +
            std::to_string(times) + (times == 1 ? " time)" : " times)");
  }
  return "the font has no glyph for " + list + "; they are left out";
}

}  // namespace

FittedText FitTextToFont(const std::vector<std::string>& lines, const DrawnCodes& drawn,
                         bool keep_case) {
  FittedText fitted;
  std::map<std::string, std::size_t> missing;
  std::vector<std::string> order;  // as first met
  for (const std::string& line : lines) {
    std::string out;
    std::string_view rest = line;
    while (!rest.empty()) {
      const Character character = NextCharacter(rest);
      rest.remove_prefix(character.written.size());
      if (character.code && (drawn[*character.code] || *character.code == ' ')) {
        out.push_back(static_cast<char>(*character.code));
        continue;
      }
      if (character.code && !keep_case) {
        const std::optional<std::uint8_t> capital = CapitalOf(*character.code);
        if (capital && drawn[*capital]) {
          out.push_back(static_cast<char>(*capital));
          fitted.in_capitals = true;
          continue;
        }
      }
      // No glyph: the code page's byte, or the bytes as written for a character outside it.
      if (character.code) {
        out.push_back(static_cast<char>(*character.code));
      } else {
        out += character.written;
      }
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(*character.code));
      const std::string name = character.utf8 ? std::string(character.written) : hex;
      if (missing[name]++ == 0) order.push_back(name);
    }
    fitted.lines.push_back(std::move(out));
  }
  if (!order.empty()) fitted.missing = MissingList(missing, order);
  return fitted;
}

std::string CapitalsNotice() {
  return "the font has no small letters, so the text is shown in capitals (case = \"as "
         "written\" keeps it as written)";
}

}  // namespace showlib
