// SPDX-License-Identifier: MIT
// glyedit, the font editor: its global state and the routines its three
// source files share (start-up and screen, editing commands, saving).
#pragma once

#include <cstdint>
#include <string>

#include "kit/screen.h"

// ---- Editor state: global, zero until start-up assigns it -----------------
extern std::string FontName;  // argument 1 exactly as typed
extern std::uint8_t SavedPalette[kPaletteBytes];
inline constexpr int kRomFontBytes = 4096;
extern std::uint8_t RomFont[kRomFontBytes];
extern std::uint8_t CurrentCode;
extern std::uint8_t CurrentColour;
extern std::uint8_t Zoom;
extern std::int16_t CursorColumn;
extern std::int16_t CursorRow;
extern bool LightColours;
extern std::uint8_t LastKey;
extern bool ExtendedKey;
// Set by every command that writes glyph pixels, cleared by a save; only the
// window caption shows it.
extern bool UnsavedChanges;

// Palette index of the title, the grid frame and the cursor mark.
inline constexpr std::uint8_t kInterfaceColour = 255;

// ---- Drawing: all coordinates signed 16-bit, every pixel via PutPixel -----
void DrawFrame(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
               std::uint8_t colour);
void DrawDottedFrame(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                     std::uint8_t colour);
void FillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
             std::uint8_t colour);
void LoadRomFont();
void DrawRomText(std::string_view text, std::int16_t x, std::int16_t y, std::uint8_t colour);
void DrawZoomedGlyph(std::int16_t x0, std::int16_t y0, std::uint8_t code, std::uint8_t zoom);
void RedrawEditor();
void ApplyPalette();
// The window caption: font file, code and character, colour, zoom, and a mark
// while there are unsaved changes. The emulated screen is not touched.
void ShowCaption();

// ---- Editing commands --------------------------------------------------------
void RotateGlyphUp(std::uint8_t code);
void RotateGlyphDown(std::uint8_t code);
void RotateGlyphLeft(std::uint8_t code);
void RotateGlyphRight(std::uint8_t code);
void LightColoursOn();
void LightColoursOff();
// Reads keys and carries out commands until Escape.
void RunKeyLoop();

// ---- Saving ------------------------------------------------------------------
void SaveFont(std::string_view name);
// The save command: SaveFont (FontName), then the 10000 Hz, 100 ms beep.
void SaveAndBeep();
