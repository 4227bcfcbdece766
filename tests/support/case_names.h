// SPDX-License-Identifier: MIT
// Names for the cases of parameterised suites. GoogleTest accepts letters,
// digits and '_' only; without a name of its own a case is numbered, and
// CTest would show its parameter's raw bytes, which change from run to run.
#pragma once

#include <cctype>
#include <iterator>
#include <string>
#include <string_view>

namespace sktest {

// "run --frames 0 simple" -> "run_frames_0_simple": every run of other
// characters becomes one '_'.
inline std::string CaseName(std::string_view words) {
  std::string name;
  for (const char c : words) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "none" : name;
}

// "h" and 34 -> "h34". (Appending, not "h" + std::to_string(n), which
// GCC 12 at -O3 misreads as an overlapping copy.)
inline std::string NumberName(std::string_view prefix, long long number) {
  std::string name(prefix);
  name += std::to_string(number);
  return name;
}

// Like CaseName, but a punctuation mark is spelled out, so "+" and "-" stay
// apart: "Alt+S" -> "Alt_plus_S", "!" -> "bang".
inline std::string SymbolName(std::string_view text) {
  static constexpr std::string_view kMarks = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
  static constexpr std::string_view kWords[] = {
      "bang",      "quote", "hash",   "dollar", "percent",  "amp",    "apostrophe", "lparen",
      "rparen",    "star",  "plus",   "comma",  "minus",    "period", "slash",      "colon",
      "semicolon", "less",  "equals", "more",   "question", "at",     "lbracket",   "backslash",
      "rbracket",  "caret", "under",  "grave",  "lbrace",   "bar",    "rbrace",     "tilde"};
  static_assert(std::size(kWords) == kMarks.size());
  std::string words;
  for (const char c : text) {
    const std::size_t mark = kMarks.find(c);
    if (mark == std::string_view::npos) {
      words += c;
    } else {
      words += ' ';
      words += kWords[mark];
      words += ' ';
    }
  }
  return CaseName(words);
}

}  // namespace sktest
