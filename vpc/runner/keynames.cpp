#include "vpc/runner/keynames.h"

#include <array>
#include <cctype>

namespace vpc {

namespace {

// The typewriter keys of a US keyboard: scan code, character without and
// with Shift.
struct TypewriterKey {
  std::uint8_t scan;
  char normal;
  char shifted;
};

constexpr std::array<TypewriterKey, 47> kTypewriterKeys{{
    {2, '1', '!'},  {3, '2', '@'},   {4, '3', '#'},  {5, '4', '$'},  {6, '5', '%'},
    {7, '6', '^'},  {8, '7', '&'},   {9, '8', '*'},  {10, '9', '('}, {11, '0', ')'},
    {12, '-', '_'}, {13, '=', '+'},  {16, 'q', 'Q'}, {17, 'w', 'W'}, {18, 'e', 'E'},
    {19, 'r', 'R'}, {20, 't', 'T'},  {21, 'y', 'Y'}, {22, 'u', 'U'}, {23, 'i', 'I'},
    {24, 'o', 'O'}, {25, 'p', 'P'},  {26, '[', '{'}, {27, ']', '}'}, {30, 'a', 'A'},
    {31, 's', 'S'}, {32, 'd', 'D'},  {33, 'f', 'F'}, {34, 'g', 'G'}, {35, 'h', 'H'},
    {36, 'j', 'J'}, {37, 'k', 'K'},  {38, 'l', 'L'}, {39, ';', ':'}, {40, '\'', '"'},
    {41, '`', '~'}, {43, '\\', '|'}, {44, 'z', 'Z'}, {45, 'x', 'X'}, {46, 'c', 'C'},
    {47, 'v', 'V'}, {48, 'b', 'B'},  {49, 'n', 'N'}, {50, 'm', 'M'}, {51, ',', '<'},
    {52, '.', '>'}, {53, '/', '?'},
}};

struct NamedKey {
  std::string_view name;
  Keystroke key;
};

constexpr std::array<NamedKey, 25> kNamedKeys{{
    {"Space", {32, 57}},    {"Enter", {13, 28}}, {"Esc", {27, 1}},  {"Tab", {9, 15}},
    {"Backspace", {8, 14}}, {"F1", {0, 59}},     {"F2", {0, 60}},   {"F3", {0, 61}},
    {"F4", {0, 62}},        {"F5", {0, 63}},     {"F6", {0, 64}},   {"F7", {0, 65}},
    {"F8", {0, 66}},        {"F9", {0, 67}},     {"F10", {0, 68}},  {"Home", {0, 71}},
    {"End", {0, 79}},       {"PgUp", {0, 73}},   {"PgDn", {0, 81}}, {"Ins", {0, 82}},
    {"Del", {0, 83}},       {"Up", {0, 72}},     {"Down", {0, 80}}, {"Left", {0, 75}},
    {"Right", {0, 77}},
}};

char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::optional<Keystroke> Printable(char c) {
  if (c == ' ') return Keystroke{32, 57};
  for (const TypewriterKey& key : kTypewriterKeys) {
    if (key.normal == c || key.shifted == c) {
      return Keystroke{static_cast<std::uint8_t>(c), key.scan};
    }
  }
  return std::nullopt;
}

// "Alt+X" and "Ctrl+X" for the letters A..Z.
std::optional<Keystroke> ShiftedLetter(std::string_view name) {
  const bool alt = name.size() == 5 && SameIgnoringCase(name.substr(0, 4), "Alt+");
  const bool ctrl = name.size() == 6 && SameIgnoringCase(name.substr(0, 5), "Ctrl+");
  if (!alt && !ctrl) return std::nullopt;
  const char letter = Lower(name.back());
  if (letter < 'a' || letter > 'z') return std::nullopt;
  const std::optional<Keystroke> plain = Printable(letter);
  if (!plain) return std::nullopt;
  if (alt) return Keystroke{0, plain->scan};
  return Keystroke{static_cast<std::uint8_t>(letter - 'a' + 1), plain->scan};
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::optional<Keystroke> ParseKeyName(std::string_view name) {
  if (name.size() == 1) return Printable(name[0]);
  for (const NamedKey& named : kNamedKeys) {
    if (SameIgnoringCase(name, named.name)) return named.key;
  }
  if (SameIgnoringCase(name, "Ctrl+Break")) return Keystroke{0, 0, true};
  return ShiftedLetter(name);
}

KeyList ParseKeyList(std::string_view text) {
  KeyList list;
  std::size_t position = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsBlank(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    const std::string_view name = text.substr(i, end - i);
    ++position;
    const std::optional<Keystroke> key = ParseKeyName(name);
    if (!key) {
      list.keys.clear();
      list.bad_position = position;
      list.bad_name = std::string(name);
      return list;
    }
    list.keys.push_back(*key);
    i = end;
  }
  return list;
}

}  // namespace vpc
