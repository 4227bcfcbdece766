// SPDX-License-Identifier: MIT
#include "tools/interchange/text_lines.h"

#include <charconv>

namespace interchange {

// Breaks text into numbered lines and fields, and checks or converts small pieces of it for the
// importers. SplitLines and LineReader follow the same rules, one gathering all lines, the other
// handing them out singly. Lines, trimmed text and fields are views into the caller's text, which
// must outlive them; only Quoted builds a new string.
std::vector<TextLine> SplitLines(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<TextLine> lines;
  std::size_t number = 1;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back({number++, line});
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

LineReader::LineReader(std::string_view text) : rest_(text) {
  if (rest_.starts_with("\xEF\xBB\xBF")) rest_.remove_prefix(3);
}

std::optional<TextLine> LineReader::Next() {
  // The last line without an LF leaves rest_ as it was, so done_ is what stops a repeat. Text
  // ending in LF empties rest_ instead: "a\n" gives one line, not two.
  if (done_ || rest_.empty()) return std::nullopt;
  const std::size_t end = rest_.find('\n');
  std::string_view line = rest_.substr(0, end);
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (end == std::string_view::npos) {
    done_ = true;
  } else {
    rest_.remove_prefix(end + 1);
  }
  return TextLine{++number_, line};
}

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> SplitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    const std::size_t start = at;
    while (at < text.size() && text[at] != ' ' && text[at] != '\t') ++at;
    // Trailing blanks lead to an empty run here, which is not a field.
    if (at > start) fields.push_back(text.substr(start, at - start));
  }
  return fields;
}

std::optional<long long> ParseInteger(std::string_view text) {
  if (text.empty()) return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end is compared too: "12x", "+5"
  // and " 5" are refused, as is a number too large for long long.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

bool LooksLikeText(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) {
    // Bytes from 128 up pass, so UTF-8 text is accepted; so is an empty file.
    if (byte < 32 && byte != '\t' && byte != '\r' && byte != '\n') return false;
    if (byte == 127) return false;
  }
  return true;
}

// Other bytes are written in hex: 0x1F becomes \x1F. `limit` counts input bytes, so the result can
// be longer.
std::string Quoted(std::string_view text, std::size_t limit) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 32 && byte < 127) {
      out += static_cast<char>(byte);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  if (text.size() > limit) out += "...";
  return out + "\"";
}

}  // namespace interchange
