// SPDX-License-Identifier: MIT
// The key loop of glyedit and its editing commands: colour, code and zoom
// selection with 8-bit wrap-around, the cursor, put and erase, the four
// rotations and the light-colours view.
#include <algorithm>
#include <cstring>

#include "editor/editor.h"
#include "kit/font.h"
#include "vpc/pc.h"

namespace {

enum Key : std::uint8_t {
  kEscape = 27,
  kPlus = 43,
  kMinus = 45,
};

enum ScanCode : std::uint8_t {
  kAltS = 31,
  kF1 = 59,
  kF2 = 60,
  kF3 = 61,
  kF4 = 62,
  kF5 = 63,
  kF6 = 64,
  kF7 = 65,
  kF8 = 66,
  kF9 = 67,
  kHome = 71,
  kUp = 72,
  kPgUp = 73,
  kLeft = 75,
  kRight = 77,
  kDown = 80,
  kPgDn = 81,
  kInsert = 82,
  kDelete = 83,
};

// One row (vertical rotations) or one column (horizontal ones) of the
// largest glyph, 255 x 255.
std::uint8_t ScratchLine[255];

// A code outside 32..93 has no entry and is treated as a code without glyph.
std::uint8_t WidthOf(std::uint8_t code) {
  const GlyphEntry* entry = FontEntry(code);
  return entry != nullptr ? entry->width : 0;
}

std::uint8_t HeightOf(std::uint8_t code) {
  const GlyphEntry* entry = FontEntry(code);
  return entry != nullptr ? entry->height : 0;
}

// The rows of a glyph that has pixels, or nullptr when it has none.
std::uint8_t* PixelsOf(std::uint8_t code) {
  GlyphEntry* entry = FontEntry(code);
  if (entry == nullptr || entry->width == 0 || entry->height == 0) return nullptr;
  return entry->pixels;
}

std::uint8_t* Row(std::uint8_t code, int row) {
  return PixelsOf(code) + row * WidthOf(code);
}

// Put and erase write only a pixel that exists: the code must have a loaded
// glyph with pixels and the cursor must lie inside it (a change of code
// leaves the cursor where it was, possibly outside a narrower glyph).
void WriteCursorPixel(std::uint8_t colour) {
  const GlyphEntry* entry = FontEntry(CurrentCode);
  if (entry == nullptr || entry->loaded != 1 || PixelsOf(CurrentCode) == nullptr) return;
  if (CursorColumn < 1 || CursorColumn > entry->width) return;
  if (CursorRow < 1 || CursorRow > entry->height) return;
  std::uint8_t& pixel = entry->pixels[(CursorRow - 1) * entry->width + (CursorColumn - 1)];
  if (pixel != colour) UnsavedChanges = true;
  pixel = colour;
}

void SelectTypedCode() {
  const std::uint8_t key = pc::ReadKey();
  CurrentCode = key >= 'a' && key <= 'z' ? static_cast<std::uint8_t>(key - 'a' + 'A') : key;
}

void RunCommand(std::uint8_t scan_code) {
  switch (scan_code) {
    case kAltS:
      SaveAndBeep();
      break;
    case kF1:
      --CurrentColour;
      break;
    case kF2:
      ++CurrentColour;
      break;
    case kF3:
      CurrentColour = static_cast<std::uint8_t>(CurrentColour - 10);
      break;
    case kF4:
      CurrentColour = static_cast<std::uint8_t>(CurrentColour + 10);
      break;
    case kF5:
      RotateGlyphUp(CurrentCode);
      break;
    case kF6:
      RotateGlyphDown(CurrentCode);
      break;
    case kF7:
      RotateGlyphLeft(CurrentCode);
      break;
    case kF8:
      RotateGlyphRight(CurrentCode);
      break;
    case kF9:
      LightColours ? LightColoursOff() : LightColoursOn();
      break;
    case kHome:
      SelectTypedCode();
      break;
    case kPgUp:
      --CurrentCode;
      break;
    case kPgDn:
      ++CurrentCode;
      break;
    case kInsert:
      WriteCursorPixel(CurrentColour);
      break;
    case kDelete:
      WriteCursorPixel(0);
      break;
    default:
      break;
  }
}

// The cursor stays within 1 .. width and 1 .. height of the current glyph
// when it moves; it never wraps.
void MoveCursor(std::uint8_t scan_code) {
  switch (scan_code) {
    case kUp:
      if (CursorRow > 1) --CursorRow;
      break;
    case kDown:
      if (CursorRow < HeightOf(CurrentCode)) ++CursorRow;
      break;
    case kLeft:
      if (CursorColumn > 1) --CursorColumn;
      break;
    case kRight:
      if (CursorColumn < WidthOf(CurrentCode)) ++CursorColumn;
      break;
    default:
      break;
  }
}

}  // namespace

void RotateGlyphUp(std::uint8_t code) {
  if (PixelsOf(code) == nullptr) return;
  const std::size_t width = WidthOf(code);
  const int height = HeightOf(code);
  std::memcpy(ScratchLine, Row(code, 0), width);
  for (int r = 0; r < height - 1; ++r) std::memcpy(Row(code, r), Row(code, r + 1), width);
  std::memcpy(Row(code, height - 1), ScratchLine, width);
  if (height > 1) UnsavedChanges = true;
}

void RotateGlyphDown(std::uint8_t code) {
  if (PixelsOf(code) == nullptr) return;
  const std::size_t width = WidthOf(code);
  const int height = HeightOf(code);
  std::memcpy(ScratchLine, Row(code, height - 1), width);
  for (int r = height - 1; r >= 1; --r) std::memcpy(Row(code, r), Row(code, r - 1), width);
  std::memcpy(Row(code, 0), ScratchLine, width);
  if (height > 1) UnsavedChanges = true;
}

void RotateGlyphLeft(std::uint8_t code) {
  if (PixelsOf(code) == nullptr) return;
  const int width = WidthOf(code);
  const int height = HeightOf(code);
  for (int r = 0; r < height; ++r) ScratchLine[r] = Row(code, r)[0];
  for (int r = 0; r < height; ++r) {
    std::uint8_t* row = Row(code, r);
    std::memmove(row, row + 1, static_cast<std::size_t>(width - 1));
    row[width - 1] = ScratchLine[r];
  }
  if (width > 1) UnsavedChanges = true;
}

void RotateGlyphRight(std::uint8_t code) {
  if (PixelsOf(code) == nullptr) return;
  const int width = WidthOf(code);
  const int height = HeightOf(code);
  for (int r = 0; r < height; ++r) ScratchLine[r] = Row(code, r)[width - 1];
  for (int r = 0; r < height; ++r) {
    std::uint8_t* row = Row(code, r);
    std::memmove(row + 1, row, static_cast<std::size_t>(width - 1));
    row[0] = ScratchLine[r];
  }
  if (width > 1) UnsavedChanges = true;
}

void LightColoursOn() {
  LightColours = true;
  std::copy(std::begin(Palette), std::end(Palette), SavedPalette);
  std::fill(std::begin(Palette), std::end(Palette), std::uint8_t{255});
  std::fill(Palette, Palette + 3, std::uint8_t{0});
  ApplyPalette();
  SetDacColor(kInterfaceColour, 255, 0, 0);
}

void LightColoursOff() {
  LightColours = false;
  std::copy(std::begin(SavedPalette), std::end(SavedPalette), Palette);
  ApplyPalette();
  SetDacColor(kInterfaceColour, 255, 255, 255);
}

void RunKeyLoop() {
  do {
    LastKey = pc::ReadKey();
    if (LastKey == 0) {
      ExtendedKey = true;
      LastKey = pc::ReadKey();
    }
    // Zoom and Escape look at the key value alone, extended or not.
    if (LastKey == kPlus) ++Zoom;
    if (LastKey == kMinus) --Zoom;
    if (ExtendedKey) {
      RunCommand(LastKey);
      MoveCursor(LastKey);
      ExtendedKey = false;
    }
    RedrawEditor();
    ShowCaption();
  } while (LastKey != kEscape);
}
