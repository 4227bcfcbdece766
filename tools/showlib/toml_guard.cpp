// SPDX-License-Identifier: MIT
#include "tools/showlib/toml_guard.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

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
  // Checked before the loop, which would otherwise read past the end of a text cut off inside a
  // character.
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return std::nullopt;
    c = (c << 6) | (byte(i) & 0x3Fu);
  }
  // Indexed by length, to refuse overlong forms: E0 80 80 decodes to 0, below the 0x800 where
  // three bytes start. F4 90 80 80 gives 0x110000 and fails the upper limit.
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
    if (!decoded) {
      // A byte that does not decode is copied as it is and counts as one column; decoding is tried
      // again at the very next byte.
      guarded.text.push_back(text[at]);
      ++at;
      ++column;
      continue;
    }
    const auto [c, length] = *decoded;
    if (c >= kStandInBase && !guarded.refused_at) guarded.refused_at = {{line, column}};
    if (NeedsStandIn(c)) {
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
    if (decoded && decoded->first >= kStandInBase && NeedsStandIn(decoded->first - kStandInBase)) {
      Encode(decoded->first - kStandInBase, out);
      at += decoded->second;
    } else {
      // One byte is enough even for a longer character: its continuation bytes do not decode on
      // their own, so the next rounds copy them too.
      out.push_back(text[at]);
      ++at;
    }
  }
  return out;
}

namespace {

// A walk over the show's bytes that knows just enough TOML to tell keys
// from values: strings, comments, table headers, arrays and inline tables.
class ShapeWalk {
 public:
  explicit ShapeWalk(std::string_view text) : text_(text) {}

  std::optional<ShapeMistake> Run() {
    while (at_ < text_.size() && !mistake_) Step();
    // A key cut off by the end of the text has met no '=', ']' or newline, so its bounds are
    // checked here.
    if (!mistake_ && in_key_) EndKey();
    return mistake_;
  }

 private:
  enum class Mode { kKey, kHeader, kValue, kAfter };

  char Peek(std::size_t ahead = 0) const {
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
  }

  // Continuation bytes add no column: É moves the column by one but adds two to key_bytes_.
  void Advance() {
    const char c = text_[at_++];
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) {
      ++column_;
    }
    if (in_key_) ++key_bytes_;
  }

  void Fail(std::size_t line, std::size_t column, std::string message) {
    if (!mistake_) mistake_ = ShapeMistake{line, column, std::move(message)};
  }

  // Parts start at one because Step counts dots: a.b.c is 1 + 2 = 3. Nothing has been consumed
  // yet, so the key's first byte is counted as well.
  void StartKey() {
    in_key_ = true;
    key_line_ = line_;
    key_column_ = column_;
    key_parts_ = 1;
    key_bytes_ = 0;
  }

  void CheckKey() {
    if (key_parts_ > kMaxKeyParts) {
      Fail(key_line_, key_column_,
           "a key of more than " + std::to_string(kMaxKeyParts) +
               " dotted parts (a show's keys have one)");
    } else if (key_bytes_ > kMaxKeyBytes) {
      Fail(
          key_line_, key_column_,
          "a key longer than " + std::to_string(kMaxKeyBytes) + " bytes (a show's keys are words)");
    }
  }

  void EndKey() {
    CheckKey();
    in_key_ = false;
  }

  // A string from its opening quote to its end (or the line's, when it is
  // not closed: the parser reports that).
  void SkipString() {
    const char quote = Peek();
    // The empty string "" has a second quote but no third, so it opens as a one-line string and
    // its second quote closes it.
    const bool multi_line = Peek(1) == quote && Peek(2) == quote;
    for (int i = 0; i < (multi_line ? 3 : 1); ++i) Advance();
    while (at_ < text_.size()) {
      const char c = Peek();
      // The escaped character goes with its backslash, so \" does not end the string.
      // Single-quoted TOML strings have no escapes.
      if (c == '\\' && quote == '"') {
        Advance();
        if (at_ < text_.size()) Advance();
        continue;
      }
      // The newline is left for Step, which needs it to end the key or value.
      if (c == '\n' && !multi_line) return;
      if (c == quote && (!multi_line || (Peek(1) == quote && Peek(2) == quote))) {
        for (int i = 0; i < (multi_line ? 3 : 1); ++i) Advance();
        return;
      }
      Advance();
      if (in_key_) CheckKey();
      if (mistake_) return;
    }
  }

  void SkipComment() {
    while (at_ < text_.size() && Peek() != '\n') Advance();
  }

  void Open(char bracket) {
    nesting_.push_back(bracket);
    // The bracket is pushed first, so the 17th open one is refused. Step has not advanced yet, so
    // the position is the bracket's own.
    if (nesting_.size() > kMaxNesting) {
      Fail(line_, column_,
           "arrays and inline tables nested more than " + std::to_string(kMaxNesting) + " deep");
    }
  }

  void Close(char bracket) {
    if (!nesting_.empty() && nesting_.back() == bracket) nesting_.pop_back();
  }

  // For a = {b = 1} the mode goes from kKey to kValue at '=', back to kKey at '{', to kValue at
  // the second '='; '}' empties nesting_, and the newline then starts a new key.
  void Step() {
    const char c = Peek();
    const bool blank = c == ' ' || c == '\t' || c == '\r';
    if (mode_ == Mode::kKey || mode_ == Mode::kHeader) {
      if (!in_key_) {
        if (blank || c == '\n') return Advance();
        if (c == '#') return SkipComment();
        if (c == '[' && mode_ == Mode::kKey && nesting_.empty()) {
          mode_ = Mode::kHeader;
          Advance();
          if (Peek() == '[') Advance();
          return;
        }
        // Met in {} or after a trailing comma, where a brace stands in place of a key.
        if (c == '}' && !nesting_.empty()) {
          Close('{');
          mode_ = Mode::kValue;
          return Advance();
        }
        StartKey();
      }
      // A quoted part is passed whole, so dots, '=' and brackets inside it do not count: "a.b".c
      // has two parts.
      if (c == '"' || c == '\'') return SkipString();
      if (c == '.') ++key_parts_;
      if (c == '=' && mode_ == Mode::kKey) {
        EndKey();
        mode_ = Mode::kValue;
        return Advance();
      }
      if (c == ']' && mode_ == Mode::kHeader) {
        EndKey();
        mode_ = Mode::kAfter;
        return Advance();
      }
      if (c == '\n' || c == '#') {
        // A key without '=' or ']': the parser says what is wrong.
        EndKey();
        // Nothing is consumed: the next Step meets the same byte in kAfter, which skips the
        // comment or lets the newline start a new key.
        mode_ = Mode::kAfter;
        return;
      }
      Advance();
      return CheckKey();
    }
    if (c == '#') return SkipComment();
    if (mode_ == Mode::kAfter) {
      if (c == '\n') mode_ = Mode::kKey;
      return Advance();
    }
    // A value.
    if (c == '"' || c == '\'') return SkipString();
    if (c == '[') {
      Open('[');
    } else if (c == '{') {
      Open('{');
      mode_ = Mode::kKey;
    } else if (c == ']') {
      Close('[');
    } else if (c == '}') {
      Close('{');
    } else if (c == ',' && !nesting_.empty() && nesting_.back() == '{') {
      // After a comma an inline table has a key next, an array another value; the innermost open
      // bracket decides.
      mode_ = Mode::kKey;
    } else if (c == '\n' && nesting_.empty()) {
      // Inside open brackets a newline does not end the value, so an array may span lines.
      mode_ = Mode::kKey;
    }
    Advance();
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  std::size_t column_ = 1;
  Mode mode_ = Mode::kKey;
  std::vector<char> nesting_;
  bool in_key_ = false;
  std::size_t key_line_ = 1;
  std::size_t key_column_ = 1;
  std::size_t key_parts_ = 0;
  std::size_t key_bytes_ = 0;
  std::optional<ShapeMistake> mistake_;
};

}  // namespace

std::optional<ShapeMistake> CheckShape(std::string_view text) {
  return ShapeWalk(text).Run();
}

}  // namespace showlib
