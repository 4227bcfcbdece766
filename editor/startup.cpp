// SPDX-License-Identifier: MIT
// glyedit start-up: the title, the usage text or the help screen in text
// mode, then the graphics screen with the palette, the font and the title.
#include <string>

#include "editor/editor.h"
#include "kit/font.h"
#include "vpc/pc.h"

std::string FontName;
std::uint8_t SavedPalette[kPaletteBytes];
std::uint8_t RomFont[kRomFontBytes];
std::uint8_t CurrentCode;
std::uint8_t CurrentColour;
std::uint8_t Zoom;
std::int16_t CursorColumn;
std::int16_t CursorRow;
bool LightColours;
std::uint8_t LastKey;
bool ExtendedKey;
bool UnsavedChanges;

namespace {

// Code page 437 character 254, the small square that starts each line.
#define SQUARE "\xFE"

constexpr std::string_view kCredit = "SCROLLKIT";

constexpr std::string_view kHelpLines[] = {
    SQUARE " HOT KEYS: ESC - EXIT           PGUP/PGDN - NEXT/PREV CHAR ",
    "            HOME - SELECT CHAR   F1/F2 - NEXT/PREV COLOR",
    "            F3/F4 - NEXT/PREV 10 COLORS ",
    "            INSERT/DEC - PUT/ERASE COLOR",
    "            F5/F6 - SCROLL UP/DN F7/F8 - SCROLL LEFT/RIGHT",
    "            F9 - LIGHT COLORS",
};

void WriteTitle() {
  pc::ClearScreen();
  pc::WriteLine();
  pc::WriteLine(std::string(SQUARE " GLY FONT FILE EDITOR - CORRECTOR  ") + std::string(kCredit));
  pc::WriteLine();
}

void WriteUsage() {
  pc::WriteLine(SQUARE " USAGE: GLYEDIT.EXE <FONTNAME> ");
  pc::WriteLine(SQUARE " EXAMPLE: GLYEDIT FONT001 ");
  pc::WriteLine();
}

void WriteHelp(std::string_view argument) {
  for (std::string_view line : kHelpLines) pc::WriteLine(line);
  pc::WriteLine();
  pc::WriteLine(std::string(SQUARE " PRESS ANY KEY TO EDIT FILE \"") + std::string(argument) +
                ".GLY\" ...");
  pc::WriteLine();
}

#undef SQUARE

void StartGraphicsScreen() {
  SetGraphicsMode();
  LoadRomFont();
  LoadPalette(FontName);
  LoadFont(FontName, FontForm::kAsStored);
  // The interface colour is white whatever the palette file holds; the
  // Palette buffer keeps the file's value.
  SetDacColor(kInterfaceColour, 255, 255, 255);
  DrawRomText("FONT EDIT-CORRECT  " + std::string(kCredit), 0, 0, kInterfaceColour);
}

void ResetEditorState() {
  CurrentCode = 'A';
  CurrentColour = 1;
  Zoom = 3;
  CursorColumn = 1;
  CursorRow = 1;
  LightColours = false;
  ExtendedKey = false;
}

}  // namespace

void RunProgram() {
  WriteTitle();
  if (pc::ParamCount() == 0) {
    WriteUsage();
    return;
  }
  WriteHelp(pc::ParamStr(1));
  // Only the first byte of an extended key is read here: its scan code is
  // the first key the key loop sees.
  pc::ReadKey();
  FontName = std::string(pc::ParamStr(1));
  StartGraphicsScreen();
  ResetEditorState();
  RedrawEditor();
  ShowCaption();
  RunKeyLoop();
  FreeFont();
  SetTextMode();
}
