// SPDX-License-Identifier: MIT
// Text files as other tools write them: LF or CRLF line ends, an optional
// UTF-8 byte order mark, tabs as well as spaces between fields.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace interchange {

struct TextLine {
  std::size_t number = 0;  // counted from 1
  std::string_view text;   // without its line end
};

// The lines of `text` (after a byte order mark), CR before LF dropped.
std::vector<TextLine> SplitLines(std::string_view text);

// The same lines one at a time, holding nothing of its own: a reader that
// keeps a TextLine for each line of a file of blank lines would take some
// 24 times the file.
class LineReader {
 public:
  explicit LineReader(std::string_view text);
  std::optional<TextLine> Next();
  // The number of the last line given (0 before the first).
  std::size_t last_number() const { return number_; }

 private:
  std::string_view rest_;
  std::size_t number_ = 0;
  bool done_ = false;
};
std::string_view Trim(std::string_view text);
// Fields separated by spaces and tabs.
std::vector<std::string_view> SplitFields(std::string_view text);
// A decimal integer that fills `text` exactly (an optional leading '-').
std::optional<long long> ParseInteger(std::string_view text);
// True when `text` starts with `prefix`, ignoring ASCII case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
// Bytes that read as text: no NUL and no control bytes but tab, CR and LF.
bool LooksLikeText(std::span<const std::uint8_t> bytes);
// "'x'" for a printable byte, "byte 0x1F" otherwise: for messages.
std::string Quoted(std::string_view text, std::size_t limit = 40);

}  // namespace interchange
