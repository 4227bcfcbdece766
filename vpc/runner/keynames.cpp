// SPDX-License-Identifier: MIT
#include "vpc/runner/keynames.h"

#include <cctype>

#include "vpc/core/pc_keys.h"

namespace vpc {

namespace {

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

bool IsTypewriterKey(const PcKey& key) {
  return key.kind == KeyKind::kPlain || key.kind == KeyKind::kLetter;
}

// A printable character is the typewriter key that types it, with or
// without Shift (the keypad's "-" or "+" never stands for the character).
std::optional<Keystroke> Printable(char c) {
  const auto character = static_cast<std::uint8_t>(c);
  if (character < 0x20 || character > 0x7E) return std::nullopt;
  for (const PcKey& key : PcKeys()) {
    if (!IsTypewriterKey(key)) continue;
    for (const BiosWord word : {key.normal, key.shift}) {
      if (word != kNotDelivered && (word & 0xFF) == character) return KeystrokeOf(word);
    }
  }
  return std::nullopt;
}

// Esc, Enter, F1, Home, ...: the keys with a name of more than one
// character, unshifted. The keypad's own keys have no runner name.
std::optional<Keystroke> NamedKey(std::string_view name) {
  for (const PcKey& key : PcKeys()) {
    if (key.kind == KeyKind::kKeypad || key.name.size() < 2) continue;
    if (SameIgnoringCase(name, key.name)) return KeystrokeOf(key.normal);
  }
  return std::nullopt;
}

// "Alt+X" and "Ctrl+X" for the letters A..Z.
std::optional<Keystroke> ShiftedLetter(std::string_view name) {
  const bool alt = name.size() == 5 && SameIgnoringCase(name.substr(0, 4), "Alt+");
  const bool ctrl = name.size() == 6 && SameIgnoringCase(name.substr(0, 5), "Ctrl+");
  if (!alt && !ctrl) return std::nullopt;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name.back())));
  const PcKey* key = FindKeyByName(std::string_view(&letter, 1));
  if (key == nullptr || key->kind != KeyKind::kLetter) return std::nullopt;
  return KeystrokeOf(alt ? key->alt : key->ctrl);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::optional<Keystroke> ParseKeyName(std::string_view name) {
  if (name.size() == 1) return Printable(name[0]);
  if (const std::optional<Keystroke> named = NamedKey(name)) return named;
  if (SameIgnoringCase(name, "Ctrl+Break")) return kCtrlBreak;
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
