// SPDX-License-Identifier: MIT
// The window host's keyboard: every kind of key of a US PC keyboard with
// Shift, Ctrl, Alt and the lock keys gives the word the BIOS stores.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "tests/support/case_names.h"
#include "vpc/hosts/sdl/keymap.h"

namespace {

using vpc::Keystroke;
using vpc::sdl::KeyTranslator;

// The named masks are Uint16 like KeyCase::mod, so a table row can hold one alone or several
// joined with |.
constexpr Uint16 kNoMod = KMOD_NONE;
// Negative, so it can't equal a stored word (0 to 0xFFFF) or an Alt number's character (0 to 255).
// A word with character 0, such as 0x1E00 for Alt+A, is still a delivered key and not this.
constexpr int kNone = -1;  // not delivered

// One key press and what it must give. The modifiers are a mask passed along with the press; no
// modifier key is pressed first.
struct KeyCase {
  SDL_Scancode scancode;
  Uint16 mod;
  // For example 0x1E61 is scan code 0x1E with character 0x61, the letter a.
  int word;  // scan code << 8 | character, or kNone
};

// Gives the raw numbers for failure messages. The longest possible text fits the buffer, and
// snprintf would cut it short rather than overrun.
std::string Describe(const KeyCase& c) {
  char text[64];
  std::snprintf(text, sizeof text, "scancode %d mod %04x", static_cast<int>(c.scancode), c.mod);
  return text;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase.
// Without it a failing case would be printed as the bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << Describe(c);
}

class BiosKeystrokeTest : public ::testing::TestWithParam<KeyCase> {};

// Each row is a single press on its own translator, checked either for silence or for both halves
// of the word.
TEST_P(BiosKeystrokeTest, GivesTheBiosWord) {
  const KeyCase& c = GetParam();
  // A translator remembers earlier keys, as the Alt numbers below rely on, so each case starts
  // with a new one.
  KeyTranslator keys;
  const std::optional<Keystroke> key = keys.KeyDown(c.scancode, c.mod);
  // A silent key has no keystroke to look into, so the case ends here. The kNone value must not
  // reach the shifts below.
  if (c.word == kNone) {
    EXPECT_FALSE(key.has_value()) << Describe(c);
    return;
  }
  // This has to be an ASSERT: the lines after it read through the optional, which must not be
  // empty.
  ASSERT_TRUE(key.has_value()) << Describe(c);
  // The word is taken apart again: 0x1E61 >> 8 is 0x1E for the scan code, and 0x1E61 & 0xFF is
  // 0x61 for the character.
  EXPECT_EQ(key->scan, c.word >> 8) << Describe(c);
  EXPECT_EQ(key->character, c.word & 0xFF) << Describe(c);
  EXPECT_FALSE(key->is_break);
}

// "A_LShift", "Keypad_plus_Num": the key's SDL name and the modifiers held.
std::string KeyCaseName(const testing::TestParamInfo<KeyCase>& info) {
  // Left and right keys have separate entries because GoogleTest needs unique names within a
  // suite: A with left Shift and A with right Shift are both in the Letters table.
  static constexpr std::pair<Uint16, const char*> kModifiers[] = {
      {KMOD_LSHIFT, "LShift"}, {KMOD_RSHIFT, "RShift"}, {KMOD_LCTRL, "LCtrl"},
      {KMOD_RCTRL, "RCtrl"},   {KMOD_LALT, "LAlt"},     {KMOD_RALT, "RAlt"},
      {KMOD_CAPS, "Caps"},     {KMOD_NUM, "Num"}};
  std::string words = SDL_GetScancodeName(info.param.scancode);
  for (const auto& [bit, name] : kModifiers) {
    // Names are added in the order of the table above, not the order in the case: kCaps | kShift
    // on Z gives "Z LShift Caps".
    if ((info.param.mod & bit) != 0) {
      words += ' ';
      words += name;
    }
  }
  // GoogleTest takes only letters, digits and underscores in a test name, while SDL's names can
  // hold spaces and signs, as "Keypad +" does.
  return sktest::SymbolName(words);
}

// The short names stand for the left-hand keys. Cases for the right-hand ones spell out
// KMOD_RSHIFT or KMOD_RALT, to show that either side works.
constexpr Uint16 kShift = KMOD_LSHIFT;
constexpr Uint16 kCtrl = KMOD_LCTRL;
constexpr Uint16 kAlt = KMOD_LALT;
constexpr Uint16 kCaps = KMOD_CAPS;
constexpr Uint16 kNum = KMOD_NUM;

// The scan code stays the key's own and the modifiers change the character. Ctrl gives the
// letter's place in the alphabet, so M is 0x0D and P is 0x10, whatever Shift or Caps Lock say.
// Caps Lock and Shift cancel out, so Z gives 0x7A, a small z. Alt gives character 0 and wins over
// Ctrl, as Q shows.
INSTANTIATE_TEST_SUITE_P(Letters, BiosKeystrokeTest,
                         ::testing::Values(KeyCase{SDL_SCANCODE_A, kNoMod, 0x1E61},
                                           KeyCase{SDL_SCANCODE_A, kShift, 0x1E41},
                                           KeyCase{SDL_SCANCODE_A, KMOD_RSHIFT, 0x1E41},
                                           KeyCase{SDL_SCANCODE_A, kCtrl, 0x1E01},
                                           KeyCase{SDL_SCANCODE_A, kAlt, 0x1E00},
                                           KeyCase{SDL_SCANCODE_S, KMOD_RALT, 0x1F00},
                                           KeyCase{SDL_SCANCODE_Z, kCaps, 0x2C5A},
                                           KeyCase{SDL_SCANCODE_Z, kCaps | kShift, 0x2C7A},
                                           KeyCase{SDL_SCANCODE_M, kCaps | kCtrl, 0x320D},
                                           KeyCase{SDL_SCANCODE_P, kCtrl | kShift, 0x1910},
                                           KeyCase{SDL_SCANCODE_Q, kAlt | kCtrl, 0x1000}),
                         KeyCaseName);

// Ctrl has a value for some of these keys only: 2 gives 0x0300, a delivered word with character 0,
// while 1 and the semicolon give nothing. Alt replaces the scan code too, running on along the row
// from 0x78 for 1 to 0x81 for 0, 0x82 for minus and 0x83 for equals.
INSTANTIATE_TEST_SUITE_P(
    DigitsAndMarks, BiosKeystrokeTest,
    ::testing::Values(
        KeyCase{SDL_SCANCODE_1, kNoMod, 0x0231}, KeyCase{SDL_SCANCODE_1, kShift, 0x0221},
        KeyCase{SDL_SCANCODE_1, kCtrl, kNone}, KeyCase{SDL_SCANCODE_1, kAlt, 0x7800},
        KeyCase{SDL_SCANCODE_2, kCtrl, 0x0300}, KeyCase{SDL_SCANCODE_6, kCtrl, 0x071E},
        KeyCase{SDL_SCANCODE_6, kShift, 0x075E}, KeyCase{SDL_SCANCODE_0, kAlt, 0x8100},
        // Caps Lock changes letters only.
        KeyCase{SDL_SCANCODE_1, kCaps, 0x0231}, KeyCase{SDL_SCANCODE_1, kCaps | kShift, 0x0221},
        KeyCase{SDL_SCANCODE_MINUS, kCtrl, 0x0C1F}, KeyCase{SDL_SCANCODE_MINUS, kAlt, 0x8200},
        KeyCase{SDL_SCANCODE_EQUALS, kShift, 0x0D2B}, KeyCase{SDL_SCANCODE_EQUALS, kAlt, 0x8300},
        KeyCase{SDL_SCANCODE_LEFTBRACKET, kCtrl, 0x1A1B},
        KeyCase{SDL_SCANCODE_RIGHTBRACKET, kShift, 0x1B7D},
        KeyCase{SDL_SCANCODE_SEMICOLON, kShift, 0x273A},
        KeyCase{SDL_SCANCODE_SEMICOLON, kCtrl, kNone},
        KeyCase{SDL_SCANCODE_APOSTROPHE, kShift, 0x2822},
        KeyCase{SDL_SCANCODE_GRAVE, kShift, 0x297E}, KeyCase{SDL_SCANCODE_BACKSLASH, kCtrl, 0x2B1C},
        KeyCase{SDL_SCANCODE_COMMA, kShift, 0x333C}, KeyCase{SDL_SCANCODE_PERIOD, kNoMod, 0x342E},
        KeyCase{SDL_SCANCODE_SLASH, kShift, 0x353F}, KeyCase{SDL_SCANCODE_SLASH, kAlt, kNone}),
    KeyCaseName);

// Modifiers act key by key here: Space gives 0x3920 even with Alt, Shift+Tab keeps its scan code
// but loses its character, and Ctrl turns Return's 0x0D into 0x0A. Pause is silent only without
// Ctrl; CtrlBreakTest has the other case.
INSTANTIATE_TEST_SUITE_P(
    ControlKeys, BiosKeystrokeTest,
    ::testing::Values(
        KeyCase{SDL_SCANCODE_ESCAPE, kNoMod, 0x011B}, KeyCase{SDL_SCANCODE_ESCAPE, kCtrl, 0x011B},
        KeyCase{SDL_SCANCODE_ESCAPE, kAlt, kNone}, KeyCase{SDL_SCANCODE_BACKSPACE, kShift, 0x0E08},
        KeyCase{SDL_SCANCODE_BACKSPACE, kCtrl, 0x0E7F},
        KeyCase{SDL_SCANCODE_BACKSPACE, kAlt, kNone}, KeyCase{SDL_SCANCODE_TAB, kNoMod, 0x0F09},
        KeyCase{SDL_SCANCODE_TAB, kShift, 0x0F00}, KeyCase{SDL_SCANCODE_TAB, kCtrl, kNone},
        KeyCase{SDL_SCANCODE_RETURN, kNoMod, 0x1C0D}, KeyCase{SDL_SCANCODE_RETURN, kCtrl, 0x1C0A},
        KeyCase{SDL_SCANCODE_RETURN, kAlt, kNone}, KeyCase{SDL_SCANCODE_SPACE, kAlt, 0x3920},
        KeyCase{SDL_SCANCODE_SPACE, kCtrl | kShift, 0x3920},
        // Shift, Ctrl, Alt and the locks alone put nothing in the buffer.
        KeyCase{SDL_SCANCODE_LSHIFT, kShift, kNone}, KeyCase{SDL_SCANCODE_RCTRL, kCtrl, kNone},
        KeyCase{SDL_SCANCODE_CAPSLOCK, kCaps, kNone},
        KeyCase{SDL_SCANCODE_NUMLOCKCLEAR, kNum, kNone},
        // Keys an 84-key keyboard does not have.
        KeyCase{SDL_SCANCODE_PRINTSCREEN, kNoMod, kNone}, KeyCase{SDL_SCANCODE_LGUI, kNoMod, kNone},
        KeyCase{SDL_SCANCODE_APPLICATION, kNoMod, kNone},
        KeyCase{SDL_SCANCODE_PAUSE, kNoMod, kNone}),
    KeyCaseName);

// The character is 0 throughout, and each modifier has its own run of ten scan codes, starting at
// 0x3B plain, 0x54 with Shift, 0x5E with Ctrl and 0x68 with Alt. Shift+F9 is therefore 0x54 + 8 =
// 0x5C. F11 and F12 lie outside the runs and give nothing.
INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, BiosKeystrokeTest,
    ::testing::Values(
        KeyCase{SDL_SCANCODE_F1, kNoMod, 0x3B00}, KeyCase{SDL_SCANCODE_F1, kShift, 0x5400},
        KeyCase{SDL_SCANCODE_F1, kCtrl, 0x5E00}, KeyCase{SDL_SCANCODE_F1, kAlt, 0x6800},
        KeyCase{SDL_SCANCODE_F5, kNoMod, 0x3F00}, KeyCase{SDL_SCANCODE_F9, kShift, 0x5C00},
        KeyCase{SDL_SCANCODE_F10, kNoMod, 0x4400}, KeyCase{SDL_SCANCODE_F10, kShift, 0x5D00},
        KeyCase{SDL_SCANCODE_F10, kCtrl, 0x6700}, KeyCase{SDL_SCANCODE_F10, kAlt, 0x7100},
        KeyCase{SDL_SCANCODE_F11, kNoMod, kNone}, KeyCase{SDL_SCANCODE_F12, kShift, kNone}),
    KeyCaseName);

// A digit and its cursor function share a scan code and differ in the character: 7 is 0x4737 or
// 0x4700. The 5 has no cursor function, so it is silent until Shift or Num Lock makes it a digit.
// Alt with a digit is left to AltNumberTest, since its result comes only when Alt goes up.
INSTANTIATE_TEST_SUITE_P(
    Keypad, BiosKeystrokeTest,
    ::testing::Values(
        KeyCase{SDL_SCANCODE_KP_7, kNoMod, 0x4700}, KeyCase{SDL_SCANCODE_KP_7, kShift, 0x4737},
        KeyCase{SDL_SCANCODE_KP_7, kCtrl, 0x7700},
        // Num Lock swaps the normal and Shift columns.
        KeyCase{SDL_SCANCODE_KP_7, kNum, 0x4737}, KeyCase{SDL_SCANCODE_KP_7, kNum | kShift, 0x4700},
        KeyCase{SDL_SCANCODE_KP_8, kCtrl, kNone}, KeyCase{SDL_SCANCODE_KP_9, kCtrl, 0x8400},
        KeyCase{SDL_SCANCODE_KP_4, kNoMod, 0x4B00}, KeyCase{SDL_SCANCODE_KP_4, kCtrl, 0x7300},
        KeyCase{SDL_SCANCODE_KP_5, kNoMod, kNone}, KeyCase{SDL_SCANCODE_KP_5, kShift, 0x4C35},
        KeyCase{SDL_SCANCODE_KP_5, kNum, 0x4C35}, KeyCase{SDL_SCANCODE_KP_6, kCtrl, 0x7400},
        KeyCase{SDL_SCANCODE_KP_1, kNum, 0x4F31}, KeyCase{SDL_SCANCODE_KP_1, kCtrl, 0x7500},
        KeyCase{SDL_SCANCODE_KP_2, kNoMod, 0x5000}, KeyCase{SDL_SCANCODE_KP_3, kCtrl, 0x7600},
        KeyCase{SDL_SCANCODE_KP_0, kNoMod, 0x5200}, KeyCase{SDL_SCANCODE_KP_0, kNum, 0x5230},
        KeyCase{SDL_SCANCODE_KP_PERIOD, kNoMod, 0x5300},
        KeyCase{SDL_SCANCODE_KP_PERIOD, kNum, 0x532E}, KeyCase{SDL_SCANCODE_KP_PERIOD, kAlt, kNone},
        KeyCase{SDL_SCANCODE_KP_MINUS, kShift, 0x4A2D},
        KeyCase{SDL_SCANCODE_KP_MINUS, kCtrl, kNone}, KeyCase{SDL_SCANCODE_KP_PLUS, kNoMod, 0x4E2B},
        KeyCase{SDL_SCANCODE_KP_MULTIPLY, kNoMod, 0x372A},
        KeyCase{SDL_SCANCODE_KP_DIVIDE, kShift, 0x352F},
        KeyCase{SDL_SCANCODE_KP_ENTER, kNoMod, 0x1C0D},
        KeyCase{SDL_SCANCODE_KP_ENTER, kCtrl, 0x1C0A}),
    KeyCaseName);

// The grey keys give the keypad's values; Shift and Num Lock do not turn
// them into digits and Alt gives nothing.
INSTANTIATE_TEST_SUITE_P(
    GreyKeys, BiosKeystrokeTest,
    ::testing::Values(
        KeyCase{SDL_SCANCODE_HOME, kNoMod, 0x4700}, KeyCase{SDL_SCANCODE_HOME, kShift, 0x4700},
        KeyCase{SDL_SCANCODE_HOME, kNum, 0x4700}, KeyCase{SDL_SCANCODE_HOME, kCtrl, 0x7700},
        KeyCase{SDL_SCANCODE_HOME, kAlt, kNone}, KeyCase{SDL_SCANCODE_UP, kShift, 0x4800},
        KeyCase{SDL_SCANCODE_UP, kCtrl, kNone}, KeyCase{SDL_SCANCODE_PAGEUP, kCtrl, 0x8400},
        KeyCase{SDL_SCANCODE_LEFT, kNoMod, 0x4B00}, KeyCase{SDL_SCANCODE_RIGHT, kCtrl, 0x7400},
        KeyCase{SDL_SCANCODE_END, kCtrl, 0x7500}, KeyCase{SDL_SCANCODE_DOWN, kNum, 0x5000},
        KeyCase{SDL_SCANCODE_PAGEDOWN, kCtrl, 0x7600}, KeyCase{SDL_SCANCODE_INSERT, kShift, 0x5200},
        KeyCase{SDL_SCANCODE_DELETE, kNoMod, 0x5300}, KeyCase{SDL_SCANCODE_DELETE, kCtrl, kNone}),
    KeyCaseName);

// Break is a keystroke of its own kind: scan code and character are both 0, and only the flag
// tells it from an empty word. The right Ctrl is used here, so the check must not depend on the
// left one.
TEST(CtrlBreakTest, CtrlPauseAndCtrlScrollLockAreBreak) {
  for (SDL_Scancode scancode : {SDL_SCANCODE_PAUSE, SDL_SCANCODE_SCROLLLOCK}) {
    KeyTranslator keys;
    const std::optional<Keystroke> key = keys.KeyDown(scancode, KMOD_RCTRL);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(*key, (Keystroke{0, 0, true}));
  }
}

// Alt held with keypad digits: the typed decimal number, delivered when Alt
// goes up, modulo 256, scan code 0.
struct AltNumberCase {
  // Also serves as the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  std::vector<SDL_Scancode> keys;  // pressed while Alt is held
  // Lock bits added to Alt's in the mask of each press; 0 for none.
  Uint16 locks;
  int delivered;  // the character, or kNone
};

// Prints the name alone; it must stay in the namespace of AltNumberCase for GoogleTest to find it.
void PrintTo(const AltNumberCase& c, std::ostream* out) {
  *out << c.name;
}

class AltNumberTest : public ::testing::TestWithParam<AltNumberCase> {};

// Plays a whole sequence on one translator: Alt down, each key down and up, Alt up. The order
// matters, because the number builds up inside the translator between the calls.
TEST_P(AltNumberTest, DeliversTheNumberWhenAltGoesUp) {
  const AltNumberCase& c = GetParam();
  KeyTranslator keys;
  EXPECT_FALSE(keys.KeyDown(SDL_SCANCODE_LALT, KMOD_LALT | c.locks).has_value());
  std::vector<Keystroke> typed;
  for (SDL_Scancode scancode : c.keys) {
    if (auto key = keys.KeyDown(scancode, KMOD_LALT | c.locks)) typed.push_back(*key);
    // Letting go of a digit must not deliver the number early; more digits may follow while Alt is
    // down.
    EXPECT_FALSE(keys.KeyUp(scancode).has_value());
  }
  // KeyUp gets no modifier mask, so the release of the Alt key itself is what ends the number.
  const std::optional<Keystroke> released = keys.KeyUp(SDL_SCANCODE_LALT);
  if (c.delivered == kNone) {
    EXPECT_FALSE(released.has_value());
    return;
  }
  ASSERT_TRUE(released.has_value());
  // Keystroke lists the character first and the scan code second, the reverse of the words in
  // KeyCase. Typing 300 gives character 300 - 256 = 44 with scan code 0.
  EXPECT_EQ(*released, (Keystroke{static_cast<std::uint8_t>(c.delivered), 0, false}));
  // A second release of Alt delivers nothing more.
  EXPECT_FALSE(keys.KeyUp(SDL_SCANCODE_LALT).has_value());
}

// Num Lock makes no difference to the digits under Alt: 6 and 5 give 65 with it on. Typing 256
// wraps to 0 and so counts as no number, and an empty key list is Alt pressed and released alone.
INSTANTIATE_TEST_SUITE_P(
    Numbers, AltNumberTest,
    ::testing::Values(
        AltNumberCase{
            "OneTwoThree", {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3}, 0, 123},
        AltNumberCase{"WithNumLock", {SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_5}, KMOD_NUM, 65},
        AltNumberCase{"KeypadFive", {SDL_SCANCODE_KP_5}, 0, 5},
        AltNumberCase{
            "Modulo256", {SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_0}, 0, 44},
        AltNumberCase{
            "LeadingZeros", {SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_7}, 0, 7},
        AltNumberCase{"NoDigits", {}, 0, kNone},
        // Like the BIOS: a number that comes to 0 puts nothing in the buffer.
        AltNumberCase{"Zero", {SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6}, 0, kNone},
        // Any other key breaks the number off.
        AltNumberCase{"BrokenOff", {SDL_SCANCODE_KP_1, SDL_SCANCODE_A}, 0, kNone},
        AltNumberCase{"StartedAfterAnotherKey", {SDL_SCANCODE_A, SDL_SCANCODE_KP_9}, 0, 9},
        // The grey digits are not keypad digits.
        AltNumberCase{"GreyKeys", {SDL_SCANCODE_HOME, SDL_SCANCODE_END}, 0, kNone}),
    [](const ::testing::TestParamInfo<AltNumberCase>& param_info) {
      return param_info.param.name;
    });

// Unlike the Alt rows of the Letters table, Alt is really pressed first, so the translator is
// ready to collect a number when X arrives. X must still come through at once.
TEST(AltKeyTest, OtherKeysWithAltStillType) {
  KeyTranslator keys;
  keys.KeyDown(SDL_SCANCODE_LALT, KMOD_LALT);
  const std::optional<Keystroke> key = keys.KeyDown(SDL_SCANCODE_X, KMOD_LALT);
  ASSERT_TRUE(key.has_value());
  // Character 0 and scan code 0x2D, which a KeyCase would write as 0x2D00.
  EXPECT_EQ(*key, (Keystroke{0, 0x2D, false}));
}

}  // namespace
