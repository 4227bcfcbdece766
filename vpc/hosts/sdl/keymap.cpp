#include "vpc/hosts/sdl/keymap.h"

#include <array>
#include <cstdint>

namespace vpc::sdl {

namespace {

// A BIOS word (scan code high, character low); kNone: not delivered.
using Word = std::uint16_t;
constexpr Word kNone = 0xFFFF;

enum class Kind : std::uint8_t {
  kPlain,
  kLetter,  // Caps Lock swaps the normal and Shift columns
  kKeypad,  // Num Lock swaps the normal and Shift columns
};

struct KeyRow {
  SDL_Scancode scancode;
  Kind kind;
  Word normal;
  Word shift;
  Word ctrl;
  Word alt;
};

constexpr KeyRow Letter(SDL_Scancode scancode, Word scan, char lower) {
  const auto c = static_cast<Word>(lower);
  return {scancode,
          Kind::kLetter,
          static_cast<Word>(scan << 8 | c),
          static_cast<Word>(scan << 8 | (c - 32)),
          static_cast<Word>(scan << 8 | (c - 96)),
          static_cast<Word>(scan << 8)};
}

constexpr KeyRow FunctionKey(SDL_Scancode scancode, Word n) {
  return {scancode,
          Kind::kPlain,
          static_cast<Word>((0x3B + n) << 8),
          static_cast<Word>((0x54 + n) << 8),
          static_cast<Word>((0x5E + n) << 8),
          static_cast<Word>((0x68 + n) << 8)};
}

// The grey cursor keys: the keypad's values, Shift changes nothing, Alt
// gives nothing.
constexpr KeyRow GreyKey(SDL_Scancode scancode, Word normal, Word ctrl) {
  return {scancode, Kind::kPlain, normal, normal, ctrl, kNone};
}

// clang-format off
constexpr std::array kKeyRows = {
    KeyRow{SDL_SCANCODE_ESCAPE,       Kind::kPlain, 0x011B, 0x011B, 0x011B, kNone},
    KeyRow{SDL_SCANCODE_1,            Kind::kPlain, 0x0231, 0x0221, kNone,  0x7800},
    KeyRow{SDL_SCANCODE_2,            Kind::kPlain, 0x0332, 0x0340, 0x0300, 0x7900},
    KeyRow{SDL_SCANCODE_3,            Kind::kPlain, 0x0433, 0x0423, kNone,  0x7A00},
    KeyRow{SDL_SCANCODE_4,            Kind::kPlain, 0x0534, 0x0524, kNone,  0x7B00},
    KeyRow{SDL_SCANCODE_5,            Kind::kPlain, 0x0635, 0x0625, kNone,  0x7C00},
    KeyRow{SDL_SCANCODE_6,            Kind::kPlain, 0x0736, 0x075E, 0x071E, 0x7D00},
    KeyRow{SDL_SCANCODE_7,            Kind::kPlain, 0x0837, 0x0826, kNone,  0x7E00},
    KeyRow{SDL_SCANCODE_8,            Kind::kPlain, 0x0938, 0x092A, kNone,  0x7F00},
    KeyRow{SDL_SCANCODE_9,            Kind::kPlain, 0x0A39, 0x0A28, kNone,  0x8000},
    KeyRow{SDL_SCANCODE_0,            Kind::kPlain, 0x0B30, 0x0B29, kNone,  0x8100},
    KeyRow{SDL_SCANCODE_MINUS,        Kind::kPlain, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    KeyRow{SDL_SCANCODE_EQUALS,       Kind::kPlain, 0x0D3D, 0x0D2B, kNone,  0x8300},
    KeyRow{SDL_SCANCODE_BACKSPACE,    Kind::kPlain, 0x0E08, 0x0E08, 0x0E7F, kNone},
    KeyRow{SDL_SCANCODE_TAB,          Kind::kPlain, 0x0F09, 0x0F00, kNone,  kNone},
    Letter(SDL_SCANCODE_Q, 0x10, 'q'),
    Letter(SDL_SCANCODE_W, 0x11, 'w'),
    Letter(SDL_SCANCODE_E, 0x12, 'e'),
    Letter(SDL_SCANCODE_R, 0x13, 'r'),
    Letter(SDL_SCANCODE_T, 0x14, 't'),
    Letter(SDL_SCANCODE_Y, 0x15, 'y'),
    Letter(SDL_SCANCODE_U, 0x16, 'u'),
    Letter(SDL_SCANCODE_I, 0x17, 'i'),
    Letter(SDL_SCANCODE_O, 0x18, 'o'),
    Letter(SDL_SCANCODE_P, 0x19, 'p'),
    KeyRow{SDL_SCANCODE_LEFTBRACKET,  Kind::kPlain, 0x1A5B, 0x1A7B, 0x1A1B, kNone},
    KeyRow{SDL_SCANCODE_RIGHTBRACKET, Kind::kPlain, 0x1B5D, 0x1B7D, 0x1B1D, kNone},
    KeyRow{SDL_SCANCODE_RETURN,       Kind::kPlain, 0x1C0D, 0x1C0D, 0x1C0A, kNone},
    Letter(SDL_SCANCODE_A, 0x1E, 'a'),
    Letter(SDL_SCANCODE_S, 0x1F, 's'),
    Letter(SDL_SCANCODE_D, 0x20, 'd'),
    Letter(SDL_SCANCODE_F, 0x21, 'f'),
    Letter(SDL_SCANCODE_G, 0x22, 'g'),
    Letter(SDL_SCANCODE_H, 0x23, 'h'),
    Letter(SDL_SCANCODE_J, 0x24, 'j'),
    Letter(SDL_SCANCODE_K, 0x25, 'k'),
    Letter(SDL_SCANCODE_L, 0x26, 'l'),
    KeyRow{SDL_SCANCODE_SEMICOLON,    Kind::kPlain, 0x273B, 0x273A, kNone,  kNone},
    KeyRow{SDL_SCANCODE_APOSTROPHE,   Kind::kPlain, 0x2827, 0x2822, kNone,  kNone},
    KeyRow{SDL_SCANCODE_GRAVE,        Kind::kPlain, 0x2960, 0x297E, kNone,  kNone},
    KeyRow{SDL_SCANCODE_BACKSLASH,    Kind::kPlain, 0x2B5C, 0x2B7C, 0x2B1C, kNone},
    Letter(SDL_SCANCODE_Z, 0x2C, 'z'),
    Letter(SDL_SCANCODE_X, 0x2D, 'x'),
    Letter(SDL_SCANCODE_C, 0x2E, 'c'),
    Letter(SDL_SCANCODE_V, 0x2F, 'v'),
    Letter(SDL_SCANCODE_B, 0x30, 'b'),
    Letter(SDL_SCANCODE_N, 0x31, 'n'),
    Letter(SDL_SCANCODE_M, 0x32, 'm'),
    KeyRow{SDL_SCANCODE_COMMA,        Kind::kPlain, 0x332C, 0x333C, kNone,  kNone},
    KeyRow{SDL_SCANCODE_PERIOD,       Kind::kPlain, 0x342E, 0x343E, kNone,  kNone},
    KeyRow{SDL_SCANCODE_SLASH,        Kind::kPlain, 0x352F, 0x353F, kNone,  kNone},
    KeyRow{SDL_SCANCODE_SPACE,        Kind::kPlain, 0x3920, 0x3920, 0x3920, 0x3920},
    FunctionKey(SDL_SCANCODE_F1, 0),
    FunctionKey(SDL_SCANCODE_F2, 1),
    FunctionKey(SDL_SCANCODE_F3, 2),
    FunctionKey(SDL_SCANCODE_F4, 3),
    FunctionKey(SDL_SCANCODE_F5, 4),
    FunctionKey(SDL_SCANCODE_F6, 5),
    FunctionKey(SDL_SCANCODE_F7, 6),
    FunctionKey(SDL_SCANCODE_F8, 7),
    FunctionKey(SDL_SCANCODE_F9, 8),
    FunctionKey(SDL_SCANCODE_F10, 9),
    // The keypad. Alt with its digits types a decimal number (KeyTranslator).
    KeyRow{SDL_SCANCODE_KP_7,         Kind::kKeypad, 0x4700, 0x4737, 0x7700, kNone},
    KeyRow{SDL_SCANCODE_KP_8,         Kind::kKeypad, 0x4800, 0x4838, kNone,  kNone},
    KeyRow{SDL_SCANCODE_KP_9,         Kind::kKeypad, 0x4900, 0x4939, 0x8400, kNone},
    KeyRow{SDL_SCANCODE_KP_4,         Kind::kKeypad, 0x4B00, 0x4B34, 0x7300, kNone},
    KeyRow{SDL_SCANCODE_KP_5,         Kind::kKeypad, kNone,  0x4C35, kNone,  kNone},
    KeyRow{SDL_SCANCODE_KP_6,         Kind::kKeypad, 0x4D00, 0x4D36, 0x7400, kNone},
    KeyRow{SDL_SCANCODE_KP_1,         Kind::kKeypad, 0x4F00, 0x4F31, 0x7500, kNone},
    KeyRow{SDL_SCANCODE_KP_2,         Kind::kKeypad, 0x5000, 0x5032, kNone,  kNone},
    KeyRow{SDL_SCANCODE_KP_3,         Kind::kKeypad, 0x5100, 0x5133, 0x7600, kNone},
    KeyRow{SDL_SCANCODE_KP_0,         Kind::kKeypad, 0x5200, 0x5230, kNone,  kNone},
    KeyRow{SDL_SCANCODE_KP_PERIOD,    Kind::kKeypad, 0x5300, 0x532E, kNone,  kNone},
    KeyRow{SDL_SCANCODE_KP_MINUS,     Kind::kPlain,  0x4A2D, 0x4A2D, kNone,  kNone},
    KeyRow{SDL_SCANCODE_KP_PLUS,      Kind::kPlain,  0x4E2B, 0x4E2B, kNone,  kNone},
    KeyRow{SDL_SCANCODE_KP_MULTIPLY,  Kind::kPlain,  0x372A, 0x372A, kNone,  kNone},
    KeyRow{SDL_SCANCODE_KP_DIVIDE,    Kind::kPlain,  0x352F, 0x352F, kNone,  kNone},
    KeyRow{SDL_SCANCODE_KP_ENTER,     Kind::kPlain,  0x1C0D, 0x1C0D, 0x1C0A, kNone},
    GreyKey(SDL_SCANCODE_HOME,     0x4700, 0x7700),
    GreyKey(SDL_SCANCODE_UP,       0x4800, kNone),
    GreyKey(SDL_SCANCODE_PAGEUP,   0x4900, 0x8400),
    GreyKey(SDL_SCANCODE_LEFT,     0x4B00, 0x7300),
    GreyKey(SDL_SCANCODE_RIGHT,    0x4D00, 0x7400),
    GreyKey(SDL_SCANCODE_END,      0x4F00, 0x7500),
    GreyKey(SDL_SCANCODE_DOWN,     0x5000, kNone),
    GreyKey(SDL_SCANCODE_PAGEDOWN, 0x5100, 0x7600),
    GreyKey(SDL_SCANCODE_INSERT,   0x5200, kNone),
    GreyKey(SDL_SCANCODE_DELETE,   0x5300, kNone),
};
// clang-format on

const KeyRow* FindRow(SDL_Scancode scancode) {
  for (const KeyRow& row : kKeyRows) {
    if (row.scancode == scancode) return &row;
  }
  return nullptr;
}

Keystroke FromWord(Word word) {
  return {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8), false};
}

bool IsAltKey(SDL_Scancode scancode) {
  return scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT;
}

bool IsShiftOrLockKey(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

}  // namespace

KeyModifiers ModifiersOf(Uint16 sdl_mod) {
  return {(sdl_mod & KMOD_SHIFT) != 0, (sdl_mod & KMOD_CTRL) != 0, (sdl_mod & KMOD_ALT) != 0,
          (sdl_mod & KMOD_CAPS) != 0, (sdl_mod & KMOD_NUM) != 0};
}

int KeypadDigit(SDL_Scancode scancode) {
  if (scancode == SDL_SCANCODE_KP_0) return 0;
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
    return scancode - SDL_SCANCODE_KP_1 + 1;
  }
  return -1;
}

std::optional<Keystroke> BiosKeystroke(SDL_Scancode scancode, const KeyModifiers& mods) {
  // Ctrl+Break: Pause on an enhanced keyboard, Scroll Lock on the older ones.
  if (mods.ctrl && (scancode == SDL_SCANCODE_PAUSE || scancode == SDL_SCANCODE_SCROLLLOCK)) {
    return Keystroke{0, 0, true};
  }
  const KeyRow* row = FindRow(scancode);
  if (row == nullptr) return std::nullopt;
  // The BIOS looks at Alt first, then Ctrl, then Shift.
  Word word = kNone;
  if (mods.alt) {
    word = row->alt;
  } else if (mods.ctrl) {
    word = row->ctrl;
  } else {
    bool shifted = mods.shift;
    if (row->kind == Kind::kLetter && mods.caps_lock) shifted = !shifted;
    if (row->kind == Kind::kKeypad && mods.num_lock) shifted = !shifted;
    word = shifted ? row->shift : row->normal;
  }
  if (word == kNone) return std::nullopt;
  return FromWord(word);
}

std::optional<Keystroke> KeyTranslator::KeyDown(SDL_Scancode scancode, Uint16 sdl_mod) {
  if (IsAltKey(scancode)) return std::nullopt;
  const KeyModifiers mods = ModifiersOf(sdl_mod);
  const int digit = KeypadDigit(scancode);
  if (mods.alt && digit >= 0) {
    // The BIOS keeps the number in one byte, so taking it modulo 256 at each
    // step gives the same result as at the end.
    alt_number_ = ((alt_number_ < 0 ? 0 : alt_number_) * 10 + digit) % 256;
    return std::nullopt;
  }
  // Any other key but a shift or lock key breaks off a number being typed.
  if (!IsShiftOrLockKey(scancode)) alt_number_ = -1;
  return BiosKeystroke(scancode, mods);
}

std::optional<Keystroke> KeyTranslator::KeyUp(SDL_Scancode scancode) {
  if (!IsAltKey(scancode) || alt_number_ < 0) return std::nullopt;
  const int number = alt_number_;
  alt_number_ = -1;
  // Like the BIOS, a number that comes to 0 puts nothing in the buffer.
  if (number == 0) return std::nullopt;
  return Keystroke{static_cast<std::uint8_t>(number), 0, false};
}

}  // namespace vpc::sdl
