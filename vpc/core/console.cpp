// SPDX-License-Identifier: MIT
#include "vpc/core/console.h"

#include <algorithm>
#include <cstdio>

#include "vpc/base/code_page_437.h"

namespace vpc {

namespace {

constexpr std::uint8_t kTextAttribute = 0x07;

void ScrollUp(MachineState& state) {
  constexpr std::size_t kRowBytes = kTextColumns * 2;
  std::copy(state.text.begin() + kRowBytes, state.text.end(), state.text.begin());
  for (std::size_t i = kTextBytes - kRowBytes; i < kTextBytes; i += 2) {
    state.text[i] = ' ';
    state.text[i + 1] = kTextAttribute;
  }
}

void NewLine(MachineState& state) {
  state.cursor_column = 0;
  if (++state.cursor_row == kTextRows) {
    ScrollUp(state);
    state.cursor_row = kTextRows - 1;
  }
}

}  // namespace

std::string Cp437ToUtf8(std::uint8_t byte) {
  const char32_t code = kCodePage437[byte];
  std::string text;
  if (code < 0x80) {
    text.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    text.push_back(static_cast<char>(0xC0 | (code >> 6)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xE0 | (code >> 12)));
    text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
  return text;
}

namespace {

// The console's line being written and the last whole one that was not
// empty, for a window that shows how a program ended.
struct ConsoleLines {
  std::string current;
  std::string last;
};

ConsoleLines& TheConsoleLines() {
  static ConsoleLines lines;
  return lines;
}

}  // namespace

void WriteConsoleByte(std::uint8_t byte) {
  if (byte == '\r') return;
  ConsoleLines& lines = TheConsoleLines();
  if (byte == '\n') {
    std::fputc('\n', stdout);
    if (!lines.current.empty()) lines.last.swap(lines.current);
    lines.current.clear();
    return;
  }
  std::fputs(Cp437ToUtf8(byte).c_str(), stdout);
  // A line that never ends is kept to a screen's width.
  if (lines.current.size() < 80) lines.current.push_back(static_cast<char>(byte));
}

std::string LastConsoleLine() {
  const ConsoleLines& lines = TheConsoleLines();
  return lines.current.empty() ? lines.last : lines.current;
}

void PutTextByte(MachineState& state, std::uint8_t byte) {
  switch (byte) {
    case '\n':
      NewLine(state);
      return;
    case '\r':
      state.cursor_column = 0;
      return;
    case '\b':
      if (state.cursor_column > 0) --state.cursor_column;
      return;
    case '\a':
      return;
    default:
      break;
  }
  const auto cell =
      static_cast<std::size_t>((state.cursor_row * kTextColumns + state.cursor_column) * 2);
  state.text[cell] = byte;
  state.text[cell + 1] = kTextAttribute;
  if (++state.cursor_column == kTextColumns) NewLine(state);
}

}  // namespace vpc
