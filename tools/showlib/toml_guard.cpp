// SPDX-License-Identifier: MIT
#include "tools/showlib/toml_guard.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace showlib {

namespace {

constexpr char32_t kStandInBase = 0x100000;

// The non-ASCII whitespace that toml++ knows and answers without fault.
constexpr std::array<char32_t, 19> kKnownWhitespace{
    0x00A0, 0x1680, 0x180E, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006,
    0x2007, 0x2008, 0x2009, 0x200A, 0x200B, 0x202F, 0x205F, 0x2060, 0x3000};

bool NeedsStandIn(char32_t c) {
  if (c <= 0x00A0 || c >= 0xFEFF) return false;
  return std::find(kKnownWhitespace.begin(), kKnownWhitespace.end(), c) == kKnownWhitespace.end();
}

// The character starting at text[at] and its length in bytes; nullopt for
// bytes that are not well-formed UTF-8 (left to the parser to refuse).
std::optional<std::pair<char32_t, std::size_t>> Decode(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  char32_t c = 0;
  if (lead < 0x80) return std::pair<char32_t, std::size_t>{lead, 1};
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07u;
  } else {
    return std::nullopt;
  }
  // Must come before the loop, which reads the continuation bytes without a bounds check of its
  // own.
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return std::nullopt;
    c = (c << 6) | (byte(i) & 0x3Fu);
  }
  // Indexed by length, to refuse overlong forms: E0 81 81 adds up to 0x41, below the 0x800 a
  // three-byte sequence must reach.
  const char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return std::pair<char32_t, std::size_t>{c, length};
}

void Encode(char32_t c, std::string& out) {
  const auto put = [&](std::uint32_t value) { out.push_back(static_cast<char>(value)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

}  // namespace

GuardedText GuardForParser(std::string_view text) {
  GuardedText guarded;
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t at = 0; at < text.size();) {
    const auto decoded = Decode(text, at);
    // One bad byte is copied as it is and counts as one column; decoding starts afresh at the next
    // byte.
    if (!decoded) {
      guarded.text.push_back(text[at]);
      ++at;
      ++column;
      continue;
    }
    const auto [c, length] = *decoded;
    // Only the first such character is recorded, and the copy goes on, so the caller has to look
    // at refused_at before using the text.
    if (c >= kStandInBase && !guarded.refused_at) guarded.refused_at = {{line, column}};
    if (NeedsStandIn(c)) {
      // É grows from C3 89 to F4 80 83 89: character columns survive, byte offsets do not.
      Encode(kStandInBase + c, guarded.text);
    } else {
      guarded.text.append(text.substr(at, length));
    }
    at += length;
    if (c == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return guarded;
}

std::string RestoreFromParser(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const auto decoded = Decode(text, at);
    // The first test also keeps the subtraction from wrapping. Anything else is copied bytewise,
    // since continuation bytes fail to decode and follow one at a time.
    if (decoded && decoded->first >= kStandInBase && NeedsStandIn(decoded->first - kStandInBase)) {
      Encode(decoded->first - kStandInBase, out);
      at += decoded->second;
    } else {
      out.push_back(text[at]);
      ++at;
    }
  }
  return out;
}

}  // namespace showlib
