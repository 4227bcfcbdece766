// SPDX-License-Identifier: MIT
// The editor's picture: menu bar, canvas, palette, glyph set and status
// line, in the editor's own colours and the pack's 8x16 character font.
#include <algorithm>
#include <array>

#include "tools/edit/editor.h"
#include "vpc/base/colour.h"
#include "vpc/core/character_font.h"

namespace edit {

namespace {

// The editor's own colours, the same on every host.
constexpr std::uint32_t kBack = 0x202428, kPanel = 0x2C3036, kBar = 0x3A4048, kText = 0xE8E8E8,
                        kDim = 0x8A9099, kAccent = 0xFFD040, kGrid = 0x505860,
                        kSelection = 0x40E0FF, kHasGlyph = 0x5080B0, kUnseen = 0xC04040,
                        kHelpBack = 0x101418;

// Returns string literals, so callers may hold the pointer without owning it. The filled flag
// matters only for the rectangle tool; the others ignore it.
const char* ToolName(Tool tool, bool filled) {
  switch (tool) {
    case Tool::kPencil:
      return "Pencil";
    case Tool::kEraser:
      return "Eraser";
    case Tool::kLine:
      return "Line";
    case Tool::kRectangle:
      return filled ? "Filled rectangle" : "Rectangle";
    case Tool::kFill:
      return "Fill";
    case Tool::kPicker:
      return "Picker";
    case Tool::kSelect:
      return "Select";
  }
  return "";
}

// The help page's lines.
constexpr std::array<const char*, 23> kHelp = {"Keys",
                                               "Ctrl+N new   Ctrl+O open   Ctrl+S save",
                                               "Ctrl+Shift+S save as   Ctrl+Q quit",
                                               "Ctrl+Z undo   Ctrl+Shift+Z, Ctrl+Y redo",
                                               "Ctrl+C copy  Ctrl+X cut  Ctrl+V paste",
                                               "Ctrl+A select all   Del clear selection",
                                               "B pencil  E eraser  L line  G fill",
                                               "R rectangle (R again: filled)",
                                               "I picker (or Alt+click)   M select",
                                               "H, V flip   arrows shift a pixel",
                                               "Shift+arrows shift round",
                                               "Alt+arrow grows that side",
                                               "Alt+Shift+arrow shrinks that side",
                                               "Ins add glyph  Ctrl+Del delete it",
                                               "Ctrl+D copy glyph to next free code",
                                               "[ ] PgUp PgDn previous/next code",
                                               "+ - or wheel zoom; middle button or",
                                               "Space then drag pans",
                                               "Left button colour, right colour 0",
                                               "Palette: click chooses, Shift+click",
                                               "swaps (pixels follow), Ctrl+Shift+",
                                               "click swaps keeping pixel indices",
                                               "Any key or click closes this page"};

}  // namespace

// Glyph pixels and swatches go through here, so a palette edit shows in both at the next draw. The
// fixed editor colours above don't depend on the font's palette.
std::uint32_t Editor::FontColour(std::uint8_t index) const {
  return vpc::DacPixel(model_.palette(), index);
}

// The flag starts true, so the first call draws even before any event. It is cleared only after
// the whole picture is drawn; later calls return false, leaving the framebuffer as it was, until
// something sets it again.
bool Editor::Redraw() {
  if (!dirty_) return false;
  DrawAll();
  dirty_ = false;
  return true;
}

// All drawing in this file ends here, which makes this the one place where bounds are kept. The
// rectangle is cut to the half-open clip box, so parts off screen or outside the canvas are
// dropped and callers may pass negative positions. With x = -4 and w = 16 under a clip starting at
// 0, columns 0 to 11 are painted.
void Editor::Fill(int x, int y, int w, int h, std::uint32_t colour) {
  const int x1 = std::max(x, clip_x1_), y1 = std::max(y, clip_y1_);
  const int x2 = std::min(x + w, clip_x2_), y2 = std::min(y + h, clip_y2_);
  for (int py = y1; py < y2; ++py)
    std::fill_n(pixels_.begin() + py * kWidth + x1, std::max(0, x2 - x1), colour);
}

// The border lies inside the w x h box, so the last row is y + h - 1 and the last column x + w -
// 1. The interior is left as it was.
void Editor::Frame(int x, int y, int w, int h, std::uint32_t colour) {
  Fill(x, y, w, 1, colour);
  Fill(x, y + h - 1, w, 1, colour);
  Fill(x, y, 1, h, colour);
  Fill(x + w - 1, y, 1, h, colour);
}

// Paints only the set bits, so the background must be filled first. There is no wrapping and no
// handling of line breaks: every byte takes one 8-pixel cell, and what passes the clip box is cut.
void Editor::Text(int x, int y, const std::string& text, std::uint32_t colour) {
  for (const char c : text) {
    // A plain char may be signed; without the cast, bytes above 127 would give a wrong index into
    // the font table.
    const auto code = static_cast<unsigned char>(c);
    for (int row = 0; row < 16; ++row) {
      // Each character has 16 consecutive row bytes, with the leftmost pixel in the highest bit.
      // 'A' is 65, so its rows start at 1040.
      const unsigned bits = vpc::kCharacterFont8x16[code * 16u + static_cast<unsigned>(row)];
      for (int column = 0; column < 8; ++column)
        if ((bits & (0x80u >> column)) != 0) Fill(x + column, y + row, 1, 1, colour);
    }
    x += 8;
  }
}

// No full clear is needed: the menu, canvas, panel and status areas together tile the 640 x 480
// screen, and each routine fills its own background first. Help comes last because it lies over
// the canvas.
void Editor::DrawAll() {
  DrawMenu();
  DrawCanvas();
  DrawPanel();
  DrawStatus();
  if (help_) DrawHelp();
}

void Editor::DrawMenu() {
  Fill(0, 0, kWidth, layout::kMenuHeight, kBar);
  std::string menu = " ^N ^O ^S ^Z ^Y ^C ^X ^V Del";
  // Padding to 33 characters fixes the column where the tool letters begin; the highlight below
  // relies on that same 33.
  menu.resize(33, ' ');
  menu += "B E L R G I M  [ ] + -  F1";
  Text(0, 0, menu, kText);
  // The order must match the letters in the menu and in "BELRGIM", as one index serves all three.
  static constexpr std::array<Tool, 7> kTools = {Tool::kPencil,    Tool::kEraser, Tool::kLine,
                                                 Tool::kRectangle, Tool::kFill,   Tool::kPicker,
                                                 Tool::kSelect};
  for (std::size_t i = 0; i < kTools.size(); ++i) {
    if (kTools[i] != tool_) continue;
    // Letters stand two characters apart. Fill has index 4, so its G is at (33 + 8) * 8 = 328, and
    // the highlight reaches one pixel to either side.
    const int x = (33 + 2 * static_cast<int>(i)) * 8;
    Fill(x - 1, 0, 10, 16, kAccent);
    Text(x, 0, std::string(1, "BELRGIM"[i]), kBack);
  }
  std::string name = path_ ? path_->filename().string() : "untitled";
  if (model_.Modified()) name += "*";
  name = std::string(ToolName(tool_, filled_rectangles_)) + " " + name;
  // The menu text is 59 characters and ends at x = 472. Nineteen characters, right-aligned with a
  // 4-pixel margin, start at 484, so the two don't overlap.
  if (name.size() > 19) name = name.substr(0, 19);
  Text(kWidth - 8 * static_cast<int>(name.size()) - 4, 0, name, kDim);
}

void Editor::DrawCanvas() {
  using namespace layout;
  Fill(kCanvasX, kCanvasY, kCanvasWidth, kCanvasHeight, kBack);
  // From here Fill, and so Frame and Text, can't paint outside the canvas, which lets the glyph be
  // zoomed or panned past its edges. The full-screen clip must be restored at the end, or the
  // panel and status line drawn afterwards would be cut away.
  clip_x1_ = kCanvasX;
  clip_y1_ = kCanvasY;
  clip_x2_ = kCanvasX + kCanvasWidth;
  clip_y2_ = kCanvasY + kCanvasHeight;
  const Image image = CurrentImage();
  if (!model_.HasGlyph(code_)) {
    Text(kCanvasX + 16, kCanvasY + kCanvasHeight / 2 - 8,
         "No glyph at code " + std::to_string(code_) + ": Ins adds one", kDim);
  } else {
    // The frame sits one pixel outside the glyph, hence the - 1 and + 2, so it covers none of its
    // pixels.
    Frame(origin_x_ - 1, origin_y_ - 1, image.width * zoom_ + 2, image.height * zoom_ + 2, kDim);
    // Only glyph pixels that can touch the canvas are visited. At zoom 16 with origin_x_ = -100,
    // first_x is 100 / 16 = 6, whose square spans -4 to 11 and is cut by the clip. The + 1 in
    // last_x likewise takes in a pixel that is partly visible at the right.
    const int first_x = std::max(0, (kCanvasX - origin_x_) / zoom_);
    const int first_y = std::max(0, (kCanvasY - origin_y_) / zoom_);
    const int last_x = std::min(image.width, (kCanvasX + kCanvasWidth - origin_x_) / zoom_ + 1);
    const int last_y = std::min(image.height, (kCanvasY + kCanvasHeight - origin_y_) / zoom_ + 1);
    // The grid takes one row and one column of each square, which below zoom 4 would hide too much
    // of the colour.
    const bool grid = zoom_ >= 4;
    for (int gy = first_y; gy < last_y; ++gy) {
      for (int gx = first_x; gx < last_x; ++gx) {
        const int x = origin_x_ + gx * zoom_;
        const int y = origin_y_ + gy * zoom_;
        Fill(x, y, zoom_, zoom_, FontColour(image.At(gx, gy)));
        if (grid) {
          Fill(x, y, zoom_, 1, kGrid);
          Fill(x, y, 1, zoom_, kGrid);
        }
      }
    }
    if (selection_ && !selection_->empty()) {
      const Rect s = *selection_;
      const int x = origin_x_ + s.x * zoom_, y = origin_y_ + s.y * zoom_;
      // The extra pixel puts the far edge on the grid line after the last selected pixel: three
      // pixels at zoom 16 give w = 49, so the right edge is at x + 48.
      const int w = s.width * zoom_ + 1, h = s.height * zoom_ + 1;
      // A dashed outline: four pixels on, four off.
      for (int i = 0; i < w; ++i)
        if ((i / 4) % 2 == 0) {
          Fill(x + i, y, 1, 1, kSelection);
          Fill(x + i, y + h - 1, 1, 1, kSelection);
        }
      for (int i = 0; i < h; ++i)
        if ((i / 4) % 2 == 0) {
          Fill(x, y + i, 1, 1, kSelection);
          Fill(x + w - 1, y + i, 1, 1, kSelection);
        }
    }
  }
  clip_x1_ = 0;
  clip_y1_ = 0;
  clip_x2_ = kWidth;
  clip_y2_ = kHeight;
}

void Editor::DrawPanel() {
  using namespace layout;
  Fill(kPanelX, kMenuHeight, kWidth - kPanelX, kStatusY - kMenuHeight, kPanel);
  // Each swatch is inset by one pixel, leaving a line of panel colour between neighbours. Colour
  // 37 is in column 5, row 2, so its cell starts at (508, 40).
  for (int i = 0; i < 256; ++i) {
    const int x = kPanelX + (i % 16) * kSwatch;
    const int y = kPaletteY + (i / 16) * kSwatch;
    Fill(x + 1, y + 1, kSwatch - 1, kSwatch - 1, FontColour(static_cast<std::uint8_t>(i)));
  }
  // One pixel larger than the cell, so the marker runs along the gaps on all four sides and leaves
  // the swatch itself visible.
  Frame(kPanelX + (colour_ % 16) * kSwatch, kPaletteY + (colour_ / 16) * kSwatch, kSwatch + 1,
        kSwatch + 1, kAccent);
  std::string index = std::to_string(colour_);
  // A colour index has at most three digits, so the subtraction can't wrap below zero; 7 becomes
  // "007".
  index.insert(0, 3 - index.size(), '0');
  Text(kPanelX + 4, kColourY, "Colour " + index, kText);
  Fill(kPanelX + 136, kColourY + 2, 40, 12, FontColour(colour_));
  static constexpr char kNames[] = "RGB";
  for (int k = 0; k < 3; ++k) {
    // The palette holds three consecutive bytes per colour, in R, G, B order. The row shows the
    // stored value first and its expanded value after the equals sign.
    const std::uint8_t stored =
        model_.palette()[static_cast<std::size_t>(colour_) * 3 + static_cast<std::size_t>(k)];
    std::string stored_text = std::to_string(stored);
    stored_text.insert(0, 3 - stored_text.size(), ' ');
    std::string shown = std::to_string(vpc::ExpandComponent(stored));
    shown.insert(0, 3 - shown.size(), ' ');
    const int y = kColourY + 16 + 16 * k;
    Text(kPanelX + 4, y, std::string(1, kNames[k]) + stored_text + " =" + shown, kText);
    Frame(kPanelX + 136, y, 16, 16, kDim);
    Text(kPanelX + 140, y, "-", kText);
    Frame(kPanelX + 160, y, 16, 16, kDim);
    Text(kPanelX + 164, y, "+", kText);
  }
  std::string code = std::to_string(code_);
  // Relies on code_ having at most three characters; a longer one would wrap the unsigned
  // subtraction.
  code.insert(0, 3 - code.size(), '0');
  std::string about =
      "Code " + code + " " + fontlib::CodeCharacter(static_cast<std::uint8_t>(code_));
  // A null pointer means the code has no glyph, so the size is read only inside this branch.
  if (const fontlib::GlyphRecord* glyph = model_.Glyph(code_)) {
    about += " " + std::to_string(glyph->width) + "x" + std::to_string(glyph->height);
  } else {
    about += " no glyph";
  }
  Text(kPanelX + 4, kCodeY, about, kText);
  for (int c = 0; c < 256; ++c) {
    const int x = kPanelX + (c % 16) * kCodeCellWidth;
    const int y = kCodesY + (c / 16) * kCodeCellHeight;
    Fill(x + 1, y + 1, kCodeCellWidth - 1, kCodeCellHeight - 1,
         model_.HasGlyph(c) ? kHasGlyph : kBack);
    // The pack's programs show codes 32..93 only.
    if (c < fontlib::kFirstCode || c > fontlib::kLastCode) Fill(x + 1, y + 1, 3, 3, kUnseen);
  }
  Frame(kPanelX + (code_ % 16) * kCodeCellWidth, kCodesY + (code_ / 16) * kCodeCellHeight,
        kCodeCellWidth + 1, kCodeCellHeight + 1, kAccent);
  // The glyph set ends at 288 + 160 = 448, which leaves exactly one 16-pixel text row above the
  // status line.
  Text(kPanelX + 4, kCodesY + 16 * kCodeCellHeight, "red: never shown", kDim);
}

// The first match wins: text being typed, then a message, then the pixel under the pointer, then
// the zoom. A message therefore hides the pixel readout for as long as it is set.
std::string Editor::StatusLine() const {
  if (input_ == Input::kOpen) return "Open: " + input_text_ + "_";
  if (input_ == Input::kSaveAs) return "Save as: " + input_text_ + "_";
  if (!message_.empty()) return message_;
  int gx = 0, gy = 0;
  const Image image = CurrentImage();
  // The bounds test must come before At, since the pointer may be over the canvas but beside the
  // glyph.
  if (ToGlyph(pointer_x_, pointer_y_, gx, gy) && image.Contains(gx, gy)) {
    const std::uint8_t index = image.At(gx, gy);
    const auto& palette = model_.palette();
    // Colour 10 reads bytes 30, 31 and 32. The stored values follow R, G and B; the expanded ones
    // are in the brackets.
    const std::size_t at = std::size_t{index} * 3;
    return "x " + std::to_string(gx) + " y " + std::to_string(gy) + "  colour " +
           std::to_string(index) + "  R " + std::to_string(palette[at]) + " G " +
           std::to_string(palette[at + 1]) + " B " + std::to_string(palette[at + 2]) + "  (" +
           std::to_string(vpc::ExpandComponent(palette[at])) + "," +
           std::to_string(vpc::ExpandComponent(palette[at + 1])) + "," +
           std::to_string(vpc::ExpandComponent(palette[at + 2])) + ")";
  }
  return "Zoom " + std::to_string(zoom_) + "  F1 shows the keys";
}

void Editor::DrawStatus() {
  Fill(0, layout::kStatusY, kWidth, kHeight - layout::kStatusY, kBar);
  std::string line = StatusLine();
  // From x = 4, 79 characters end at 636, just inside the screen. Longer lines keep 78 and show
  // the cut with a tilde.
  if (line.size() > 79) line = line.substr(0, 78) + "~";
  Text(4, layout::kStatusY, line,
       pending_ != Pending::kNone || offering_recovery_ ? kAccent : kText);
}

void Editor::DrawHelp() {
  // The height follows the number of lines: 23 give 23 * 16 + 16 = 384, so the box ends at y =
  // 416, above the status line.
  const int x = 24, y = 32, w = 400, h = static_cast<int>(kHelp.size()) * 16 + 16;
  Fill(x, y, w, h, kHelpBack);
  Frame(x, y, w, h, kAccent);
  for (std::size_t i = 0; i < kHelp.size(); ++i)
    Text(x + 12, y + 8 + 16 * static_cast<int>(i), kHelp[i], i == 0 ? kAccent : kText);
}

}  // namespace edit
