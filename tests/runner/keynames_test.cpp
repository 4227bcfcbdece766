// SPDX-License-Identifier: MIT
// Key names of --keys and the (character, scan code) pairs they stand for.
#include <gtest/gtest.h>

#include "tests/support/case_names.h"
#include "vpc/runner/keynames.h"

namespace {

struct KeyCase {
  const char* name;
  int character;
  int scan;
  bool is_break = false;
};

// Character and scan code have to be read together. a and A share scan code 30 and differ in the
// character, 97 against 65; Alt+A has the same scan code with character 0, and Ctrl+A gives 1, the
// letter's place in the alphabet. Ctrl+Break is 0 and 0, so is_break is what tells it from a key.
const KeyCase kKeys[] = {
    // Printable characters: the normal or Shift column of their key.
    {"a", 97, 30},
    {"A", 65, 30},
    {"z", 122, 44},
    {"Z", 90, 44},
    {"1", 49, 2},
    {"!", 33, 2},
    {"0", 48, 11},
    {")", 41, 11},
    {"+", 43, 13},
    {"=", 61, 13},
    {"-", 45, 12},
    {"_", 95, 12},
    {"?", 63, 53},
    {"/", 47, 53},
    {"[", 91, 26},
    {"}", 125, 27},
    {";", 59, 39},
    {"\"", 34, 40},
    {"~", 126, 41},
    {"\\", 92, 43},
    {"|", 124, 43},
    {"<", 60, 51},
    {".", 46, 52},
    // Named keys.
    {"Space", 32, 57},
    {"Enter", 13, 28},
    {"Esc", 27, 1},
    {"Tab", 9, 15},
    {"Backspace", 8, 14},
    {"F1", 0, 59},
    {"F5", 0, 63},
    {"F10", 0, 68},
    {"Home", 0, 71},
    {"End", 0, 79},
    {"PgUp", 0, 73},
    {"PgDn", 0, 81},
    {"Ins", 0, 82},
    {"Del", 0, 83},
    {"Up", 0, 72},
    {"Down", 0, 80},
    {"Left", 0, 75},
    {"Right", 0, 77},
    {"Alt+A", 0, 30},
    {"Alt+S", 0, 31},
    {"Alt+X", 0, 45},
    {"Alt+Z", 0, 44},
    {"Ctrl+A", 1, 30},
    {"Ctrl+C", 3, 46},
    {"Ctrl+Z", 26, 44},
    {"Ctrl+Break", 0, 0, true},
    // Longer names are read without regard to case.
    {"esc", 27, 1},
    {"PGDN", 0, 81},
    {"alt+s", 0, 31},
    {"ctrl+break", 0, 0, true},
};

class KeyNameTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyNameTest, GivesTheBiosPair) {
  const KeyCase& expected = GetParam();
  const std::optional<vpc::Keystroke> key = vpc::ParseKeyName(expected.name);
  ASSERT_TRUE(key.has_value()) << expected.name;
  EXPECT_EQ(key->character, expected.character) << expected.name;
  EXPECT_EQ(key->scan, expected.scan) << expected.name;
  EXPECT_EQ(key->is_break, expected.is_break) << expected.name;
}

INSTANTIATE_TEST_SUITE_P(Names, KeyNameTest, testing::ValuesIn(kKeys), [](const auto& test_case) {
  return sktest::SymbolName(test_case.param.name);
});

TEST(KeyNameTest, EveryPrintableCharacterIsAKey) {
  // The range runs from ! (33) to ~ (126). The blank, 32, is left out because it separates keys in
  // a list and is written Space; 127 is among the refused names below.
  for (int c = 33; c < 127; ++c) {
    const std::string name(1, static_cast<char>(c));
    const std::optional<vpc::Keystroke> key = vpc::ParseKeyName(name);
    ASSERT_TRUE(key.has_value()) << name;
    EXPECT_EQ(key->character, c) << name;
    EXPECT_NE(key->scan, 0) << name;
  }
}

TEST(KeyNameTest, RefusesWhatNamesNoKey) {
  // These probe the edges: F0 and F11 on either side of F1 to F10, a prefix with no key after it,
  // Ctrl with two letters, a trailing blank, control characters and a two-byte UTF-8 letter.
  for (const char* name : {"", "Foo", "F0", "F11", "F12", "Alt+1", "Alt+", "Ctrl+", "Ctrl+AB",
                           "Alt+Enter", "aa", "Escape ", "\x01", "\x7f", "\xc3\xa9", "Shift+A"}) {
    EXPECT_FALSE(vpc::ParseKeyName(name).has_value()) << name;
  }
}

TEST(KeyListTest, SplitsOnBlanksInOrder) {
  // Tabs, newlines and runs of blanks separate keys alike, and blanks at either end add nothing,
  // so this string yields four keys.
  const vpc::KeyList list = vpc::ParseKeyList("  a\tEsc  F1\nCtrl+Break ");
  ASSERT_TRUE(list.ok());
  const std::vector<vpc::Keystroke> expected{{97, 30}, {27, 1}, {0, 59}, {0, 0, true}};
  EXPECT_EQ(list.keys, expected);
}

TEST(KeyListTest, AnEmptyListIsNoKeys) {
  EXPECT_TRUE(vpc::ParseKeyList("").ok());
  EXPECT_TRUE(vpc::ParseKeyList("   ").keys.empty());
}

TEST(KeyListTest, NamesTheBadKeyAndItsPlace) {
  struct BadCase {
    const char* list;
    std::size_t position;
    const char* name;
  };
  // Positions count keys from 1, not characters: in "a b Esc Bogus F1" the bad name is the fourth
  // key. The two blanks in "Space  F13" do not make an empty key between them, so F13 is the
  // second.
  for (const BadCase& bad : {BadCase{"Foo", 1, "Foo"}, BadCase{"a b Esc Bogus F1", 4, "Bogus"},
                             BadCase{"Space  F13", 2, "F13"}}) {
    const vpc::KeyList list = vpc::ParseKeyList(bad.list);
    EXPECT_FALSE(list.ok()) << bad.list;
    EXPECT_EQ(list.bad_position, bad.position) << bad.list;
    EXPECT_EQ(list.bad_name, bad.name) << bad.list;
  }
}

}  // namespace
