// SPDX-License-Identifier: MIT
// The PC key table against the reference table of what the keyboard BIOS
// returns for each key of a US keyboard, cell by cell, and the two physical
// names every host finds its keys by.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "vpc/core/pc_keys.h"

namespace {

using vpc::BiosWord;
using vpc::PcKey;

// Compares the key table with a reference table: each reference row is looked up by name and its
// words compared, then the sizes, so that an extra key shows as well. Further tests check that
// lookups by USB usage and by browser code lead to the same entries, and that keys and modifiers
// share no physical name. The last test feeds key events to a KeyTranslator, which keeps state
// between calls, so their order matters. kNo marks a cell where no word is delivered, unlike
// 0x3B00, which is a word without a character.
constexpr BiosWord kNo = vpc::kNotDelivered;

// Each word holds the scan code in its high byte and the character in its low byte. For A the scan
// code is 0x1E, so its row reads 0x1E61 ('a'), 0x1E41 ('A'), 0x1E01 with Ctrl and 0x1E00 with Alt,
// which carries no character.
struct Reference {
  const char* name;
  BiosWord normal;
  BiosWord shift;
  BiosWord ctrl;
  BiosWord alt;
  // The digit on a keypad key, or -1 for all other keys, including the keypad's point and
  // operators. Keypad 5 has its digit although its unshifted word is kNo.
  int keypad_digit;
};

// Transcribed from the reference table of the BIOS keyboard (US layout); the
// grey cursor keys give the keypad's words, unshifted, and nothing with Alt.
const std::vector<Reference> kReference = {
    {"Esc", 0x011B, 0x011B, 0x011B, kNo, -1},     {"1", 0x0231, 0x0221, kNo, 0x7800, -1},
    {"2", 0x0332, 0x0340, 0x0300, 0x7900, -1},    {"3", 0x0433, 0x0423, kNo, 0x7A00, -1},
    {"4", 0x0534, 0x0524, kNo, 0x7B00, -1},       {"5", 0x0635, 0x0625, kNo, 0x7C00, -1},
    {"6", 0x0736, 0x075E, 0x071E, 0x7D00, -1},    {"7", 0x0837, 0x0826, kNo, 0x7E00, -1},
    {"8", 0x0938, 0x092A, kNo, 0x7F00, -1},       {"9", 0x0A39, 0x0A28, kNo, 0x8000, -1},
    {"0", 0x0B30, 0x0B29, kNo, 0x8100, -1},       {"-", 0x0C2D, 0x0C5F, 0x0C1F, 0x8200, -1},
    {"=", 0x0D3D, 0x0D2B, kNo, 0x8300, -1},       {"Backspace", 0x0E08, 0x0E08, 0x0E7F, kNo, -1},
    {"Tab", 0x0F09, 0x0F00, kNo, kNo, -1},        {"Q", 0x1071, 0x1051, 0x1011, 0x1000, -1},
    {"W", 0x1177, 0x1157, 0x1117, 0x1100, -1},    {"E", 0x1265, 0x1245, 0x1205, 0x1200, -1},
    {"R", 0x1372, 0x1352, 0x1312, 0x1300, -1},    {"T", 0x1474, 0x1454, 0x1414, 0x1400, -1},
    {"Y", 0x1579, 0x1559, 0x1519, 0x1500, -1},    {"U", 0x1675, 0x1655, 0x1615, 0x1600, -1},
    {"I", 0x1769, 0x1749, 0x1709, 0x1700, -1},    {"O", 0x186F, 0x184F, 0x180F, 0x1800, -1},
    {"P", 0x1970, 0x1950, 0x1910, 0x1900, -1},    {"[", 0x1A5B, 0x1A7B, 0x1A1B, kNo, -1},
    {"]", 0x1B5D, 0x1B7D, 0x1B1D, kNo, -1},       {"Enter", 0x1C0D, 0x1C0D, 0x1C0A, kNo, -1},
    {"A", 0x1E61, 0x1E41, 0x1E01, 0x1E00, -1},    {"S", 0x1F73, 0x1F53, 0x1F13, 0x1F00, -1},
    {"D", 0x2064, 0x2044, 0x2004, 0x2000, -1},    {"F", 0x2166, 0x2146, 0x2106, 0x2100, -1},
    {"G", 0x2267, 0x2247, 0x2207, 0x2200, -1},    {"H", 0x2368, 0x2348, 0x2308, 0x2300, -1},
    {"J", 0x246A, 0x244A, 0x240A, 0x2400, -1},    {"K", 0x256B, 0x254B, 0x250B, 0x2500, -1},
    {"L", 0x266C, 0x264C, 0x260C, 0x2600, -1},    {";", 0x273B, 0x273A, kNo, kNo, -1},
    {"'", 0x2827, 0x2822, kNo, kNo, -1},          {"`", 0x2960, 0x297E, kNo, kNo, -1},
    {"\\", 0x2B5C, 0x2B7C, 0x2B1C, kNo, -1},      {"Z", 0x2C7A, 0x2C5A, 0x2C1A, 0x2C00, -1},
    {"X", 0x2D78, 0x2D58, 0x2D18, 0x2D00, -1},    {"C", 0x2E63, 0x2E43, 0x2E03, 0x2E00, -1},
    {"V", 0x2F76, 0x2F56, 0x2F16, 0x2F00, -1},    {"B", 0x3062, 0x3042, 0x3002, 0x3000, -1},
    {"N", 0x316E, 0x314E, 0x310E, 0x3100, -1},    {"M", 0x326D, 0x324D, 0x320D, 0x3200, -1},
    {",", 0x332C, 0x333C, kNo, kNo, -1},          {".", 0x342E, 0x343E, kNo, kNo, -1},
    {"/", 0x352F, 0x353F, kNo, kNo, -1},          {"Space", 0x3920, 0x3920, 0x3920, 0x3920, -1},
    {"F1", 0x3B00, 0x5400, 0x5E00, 0x6800, -1},   {"F2", 0x3C00, 0x5500, 0x5F00, 0x6900, -1},
    {"F3", 0x3D00, 0x5600, 0x6000, 0x6A00, -1},   {"F4", 0x3E00, 0x5700, 0x6100, 0x6B00, -1},
    {"F5", 0x3F00, 0x5800, 0x6200, 0x6C00, -1},   {"F6", 0x4000, 0x5900, 0x6300, 0x6D00, -1},
    {"F7", 0x4100, 0x5A00, 0x6400, 0x6E00, -1},   {"F8", 0x4200, 0x5B00, 0x6500, 0x6F00, -1},
    {"F9", 0x4300, 0x5C00, 0x6600, 0x7000, -1},   {"F10", 0x4400, 0x5D00, 0x6700, 0x7100, -1},
    {"Keypad 7", 0x4700, 0x4737, 0x7700, kNo, 7}, {"Home", 0x4700, 0x4700, 0x7700, kNo, -1},
    {"Keypad 8", 0x4800, 0x4838, kNo, kNo, 8},    {"Up", 0x4800, 0x4800, kNo, kNo, -1},
    {"Keypad 9", 0x4900, 0x4939, 0x8400, kNo, 9}, {"PgUp", 0x4900, 0x4900, 0x8400, kNo, -1},
    {"Keypad 4", 0x4B00, 0x4B34, 0x7300, kNo, 4}, {"Left", 0x4B00, 0x4B00, 0x7300, kNo, -1},
    {"Keypad 5", kNo, 0x4C35, kNo, kNo, 5},       {"Keypad 6", 0x4D00, 0x4D36, 0x7400, kNo, 6},
    {"Right", 0x4D00, 0x4D00, 0x7400, kNo, -1},   {"Keypad 1", 0x4F00, 0x4F31, 0x7500, kNo, 1},
    {"End", 0x4F00, 0x4F00, 0x7500, kNo, -1},     {"Keypad 2", 0x5000, 0x5032, kNo, kNo, 2},
    {"Down", 0x5000, 0x5000, kNo, kNo, -1},       {"Keypad 3", 0x5100, 0x5133, 0x7600, kNo, 3},
    {"PgDn", 0x5100, 0x5100, 0x7600, kNo, -1},    {"Keypad 0", 0x5200, 0x5230, kNo, kNo, 0},
    {"Ins", 0x5200, 0x5200, kNo, kNo, -1},        {"Keypad .", 0x5300, 0x532E, kNo, kNo, -1},
    {"Del", 0x5300, 0x5300, kNo, kNo, -1},        {"Keypad -", 0x4A2D, 0x4A2D, kNo, kNo, -1},
    {"Keypad +", 0x4E2B, 0x4E2B, kNo, kNo, -1},   {"Keypad *", 0x372A, 0x372A, kNo, kNo, -1},
    {"Keypad /", 0x352F, 0x352F, kNo, kNo, -1},   {"Keypad Enter", 0x1C0D, 0x1C0D, 0x1C0A, kNo, -1},
};

// Both sides of a comparison pass through here, so a failure prints the hex form used in the
// reference table. kNo is tested first, so that it shows as "-" and not as a number that looks
// like a key's word.
std::string WordText(BiosWord word) {
  if (word == kNo) return "-";
  char text[8];
  std::snprintf(text, sizeof text, "%04X", word);
  return text;
}

TEST(PcKeyTable, EveryKeyGivesTheReferenceWords) {
  for (const Reference& ref : kReference) {
    const PcKey* key = vpc::FindKeyByName(ref.name);
    ASSERT_NE(key, nullptr) << ref.name;
    EXPECT_EQ(WordText(key->normal), WordText(ref.normal)) << ref.name;
    EXPECT_EQ(WordText(key->shift), WordText(ref.shift)) << ref.name;
    EXPECT_EQ(WordText(key->ctrl), WordText(ref.ctrl)) << ref.name;
    EXPECT_EQ(WordText(key->alt), WordText(ref.alt)) << ref.name;
    EXPECT_EQ(key->keypad_digit, ref.keypad_digit) << ref.name;
  }
  // The loop starts from the reference rows, so a key found only in the key table would pass it
  // unseen; the sizes reveal it.
  EXPECT_EQ(vpc::PcKeys().size(), kReference.size()) << "a key the reference does not list";
}

TEST(PcKeyTable, PhysicalNamesAreUniqueAcrossKeysAndModifiers) {
  // Both loops insert into the same two sets, so a modifier that reuses a key's usage or code
  // fails too.
  std::set<std::uint16_t> usages;
  std::set<std::string_view> codes;
  for (const PcKey& key : vpc::PcKeys()) {
    EXPECT_TRUE(usages.insert(key.usb_usage).second) << key.name;
    EXPECT_TRUE(codes.insert(key.dom_code).second) << key.name;
    // Addresses are compared: the lookup must return this very element of the table, not an equal
    // copy or another key with the same usage.
    EXPECT_EQ(vpc::FindKeyByUsage(key.usb_usage), &key) << key.name;
    EXPECT_EQ(vpc::FindKeyByDomCode(key.dom_code), &key) << key.name;
  }
  for (const vpc::ModifierKey& modifier : vpc::ModifierKeys()) {
    EXPECT_TRUE(usages.insert(modifier.usb_usage).second) << modifier.dom_code;
    EXPECT_TRUE(codes.insert(modifier.dom_code).second) << modifier.dom_code;
  }
}

// A few physical names as SDL (USB usages) and browsers (KeyboardEvent.code)
// report them.
TEST(PcKeyTable, HostsFindKeysByTheirPhysicalNames) {
  const struct {
    std::uint16_t usage;
    const char* dom_code;
    const char* name;
  } cases[] = {{0x04, "KeyA", "A"},
               {0x1E, "Digit1", "1"},
               {0x29, "Escape", "Esc"},
               {0x3A, "F1", "F1"},
               {0x43, "F10", "F10"},
               {0x52, "ArrowUp", "Up"},
               {0x4B, "PageUp", "PgUp"},
               {0x62, "Numpad0", "Keypad 0"},
               {0x58, "NumpadEnter", "Keypad Enter"}};
  for (const auto& c : cases) {
    ASSERT_NE(vpc::FindKeyByUsage(c.usage), nullptr) << c.name;
    EXPECT_EQ(vpc::FindKeyByUsage(c.usage)->name, c.name);
    // The usage lookup is known to be non-null by now, so a browser code that finds nothing fails
    // here as well.
    EXPECT_EQ(vpc::FindKeyByDomCode(c.dom_code), vpc::FindKeyByUsage(c.usage)) << c.name;
  }
  // F11 and F12 exist only on enhanced keyboards: the BIOS delivers nothing.
  EXPECT_EQ(vpc::FindKeyByDomCode("F11"), nullptr);
  // 0x44 is F11 as a USB usage, the one after F10's 0x43.
  EXPECT_EQ(vpc::FindKeyByUsage(0x44), nullptr);
}

// One translator serves the whole sequence, because the digits collect inside it until Alt is
// released: 6 and then 5 give 6 * 10 + 5 = 65, the code of 'A'. The presses before that must yield
// nothing. Each KeyDown call passes either a key or a modifier, with null for the other.
TEST(KeyTranslatorTest, AltWithKeypadDigitsTypesTheNumberWhenAltGoesUp) {
  vpc::KeyTranslator keys;
  const vpc::ModifierKey* alt = vpc::FindModifierByDomCode("AltLeft");
  const vpc::KeyModifiers held{.alt = true};
  EXPECT_FALSE(keys.KeyDown(nullptr, alt, held));
  EXPECT_FALSE(keys.KeyDown(vpc::FindKeyByDomCode("Numpad6"), nullptr, held));
  EXPECT_FALSE(keys.KeyDown(vpc::FindKeyByDomCode("Numpad5"), nullptr, held));
  const std::optional<vpc::Keystroke> typed = keys.KeyUp(alt);
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->character, 65);
  // The character comes from a typed number and not from a single key, so it carries scan code 0.
  EXPECT_EQ(typed->scan, 0);
  const vpc::KeyModifiers ctrl{.ctrl = true};
  // Pause is looked up among the modifiers, so it goes in as the second argument, and the held
  // Ctrl comes from the state passed with it.
  EXPECT_EQ(keys.KeyDown(nullptr, vpc::FindModifierByDomCode("Pause"), ctrl), vpc::kCtrlBreak);
}

}  // namespace
