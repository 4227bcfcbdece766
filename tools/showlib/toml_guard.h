// SPDX-License-Identifier: MIT
// toml++ 3.3 (Debian 12) reaches __builtin_unreachable() when it asks
// whether certain non-ASCII characters (U+00A1..U+0499 and two more ranges)
// are whitespace: undefined behaviour on ordinary text such as "CAFÉ". Every
// such character is handed to the parser as a stand-in from the private use
// plane 16 (U+100000 + the character), which it treats alike in every other
// way and which keeps every line and column; the stand-ins are turned back
// in what the parser gives out.
//
// Before the parser sees a show, its size and the shape of its keys are
// bounded: toml++ reads a dotted key or a table header by recursion (a key of
// some 175,000 parts overflows the stack) and keeps every table it reads
// (a show of many empty tables takes some 40 times its size).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace showlib {

// A show holds a text of at most 64 KiB, which written as \uXXXX escapes
// takes 384 KiB; anything larger is refused before it is parsed.
inline constexpr std::size_t kMaxShowBytes = 512 * 1024;
// The parts of one key (a.b.c has three) and of one table header.
inline constexpr std::size_t kMaxKeyParts = 16;
// The bytes of one key, its quotes and dots included.
inline constexpr std::size_t kMaxKeyBytes = 1024;
// Arrays and inline tables inside one another.
inline constexpr std::size_t kMaxNesting = 16;

struct ShapeMistake {
  std::size_t line = 1;  // 1-based, in characters as the parser counts
  std::size_t column = 1;
  std::string message;
};

// The first key or nesting that breaks the bounds above, or nullopt. Only
// what the parser would recurse on is counted; a show that passes may still
// be refused by the parser, with its own line and column.
std::optional<ShapeMistake> CheckShape(std::string_view text);

struct GuardedText {
  std::string text;
  // A character of plane 16 in the input, which would be taken for a
  // stand-in: its line and column (1-based, in characters).
  std::optional<std::pair<std::size_t, std::size_t>> refused_at;
};

GuardedText GuardForParser(std::string_view text);
// Turns the stand-ins in `text` back into the characters they stand for.
std::string RestoreFromParser(std::string_view text);

}  // namespace showlib
