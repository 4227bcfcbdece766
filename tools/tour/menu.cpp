// SPDX-License-Identifier: MIT
#include "tools/tour/menu.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <fstream>

#include "vpc/base/colour.h"

namespace tour {

namespace fs = std::filesystem;

namespace {

// Loads the tour's menu entries and paints its full-page views and the key overlay onto a Canvas.
// LoadMenu gives one entry per name in the caller's order, and that index is what DrawMenu
// highlights and MenuEntryAt returns for a point. Both use the same grid constants, so a picture
// and its clickable area stay together when the constants change. Nothing here handles input or
// keeps state between calls.
constexpr int kWidth = 640;
constexpr int kHeight = 400;
// A cell is half of a 320 x 200 still each way, the size DrawHalfSize makes of it.
constexpr int kCellW = 160;
constexpr int kCellH = 100;
// Leaves room for the title, which starts at y = 2 and is 16 pixels high.
constexpr int kGridTop = 20;
constexpr int kLineHeight = 16;
constexpr int kCharWidth = 8;

// Numbers of text colours, not pixels: each goes through TextColour before it is drawn.
constexpr int kBlack = 0;
constexpr int kGrey = 7;
constexpr int kDarkGrey = 8;
constexpr int kLightCyan = 11;
constexpr int kYellow = 14;
constexpr int kWhite = 15;

// An 8-bit RGB still through libpng's simple reader; empty when unreadable.
Canvas ReadStill(const fs::path& file) {
  Canvas still;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, file.c_str()) == 0) return still;
  // Has to be set between the two read calls: PNG_IMAGE_SIZE and the finishing read both depend on
  // it. libpng converts other colour types to RGB.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return still;
  // The size is set only after the whole read succeeded, so a failed one leaves the canvas without
  // pixels, which DrawMenu tests for.
  still.width = static_cast<int>(image.width);
  still.height = static_cast<int>(image.height);
  still.pixels.resize(rgb.size() / 3);
  for (std::size_t i = 0; i < still.pixels.size(); ++i) {
    still.pixels[i] = vpc::RgbPixel(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  }
  return still;
}

// Each 2 x 2 block of the still as one pixel: the still at half size.
void DrawHalfSize(const Canvas& still, int x, int y, int percent, Canvas& canvas) {
  if (still.width < 2 || still.height < 2) return;
  // A larger still is cropped, not shrunk further: from 640 x 400 the cell shows the top left
  // quarter. An odd last row or column is dropped.
  const int w = std::min(still.width / 2, kCellW);
  const int h = std::min(still.height / 2, kCellH);
  for (int row = 0; row < h; ++row) {
    for (int column = 0; column < w; ++column) {
      std::array<std::uint32_t, 3> sum{};
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const std::uint32_t p =
              still
                  .pixels[static_cast<std::size_t>((2 * row + dy) * still.width + 2 * column + dx)];
          sum[0] += p >> 16 & 0xFF;
          sum[1] += p >> 8 & 0xFF;
          sum[2] += p & 0xFF;
        }
      }
      const auto scaled = [&](std::uint32_t total) {
        // Averages the four pixels first, then dims: four channels of 255 sum to 1020, give 255,
        // and at 55 percent 140.
        return total / 4 * static_cast<std::uint32_t>(percent) / 100;
      };
      // Written by index without the clipping that Fill does, so the cell has to lie inside the
      // canvas.
      canvas.pixels[static_cast<std::size_t>((y + row) * canvas.width + x + column)] =
          scaled(sum[0]) << 16 | scaled(sum[1]) << 8 | scaled(sum[2]);
    }
  }
}

// A line of text over a picture: on a black band so it reads on any still.
void Label(Canvas& canvas, int x, int y, const std::string& text, std::uint32_t colour) {
  // The 4 extra pixels are a margin of 2 on each side of the text.
  canvas.Fill(x, y, static_cast<int>(text.size()) * kCharWidth + 4, kLineHeight,
              TextColour(kBlack));
  canvas.Text(x + 2, y, text, colour);
}

// Canvas::Text draws one glyph a byte, so the length in bytes is the number of columns.
std::string Fitted(std::string text, int columns) {
  if (static_cast<int>(text.size()) > columns) text.resize(static_cast<std::size_t>(columns));
  return text;
}

// Text centred in a box `width` pixels wide that starts at x.
void Centred(Canvas& canvas, int x, int width, int y, const std::string& text,
             std::uint32_t colour) {
  // Cutting first keeps the offset below from going negative. Across 640 pixels 80 characters fit;
  // the 20 of the title take 160 and start at x = 240.
  const std::string shown = Fitted(text, width / kCharWidth);
  canvas.Text(x + (width - static_cast<int>(shown.size()) * kCharWidth) / 2, y, shown, colour);
}

}  // namespace

std::vector<MenuEntry> LoadMenu(const fs::path& art, const std::vector<std::string>& names) {
  std::vector<MenuEntry> entries;
  // Each line is a program's name, a tab and its description. If the file cannot be opened, known
  // stays empty and the entries are still made, without descriptions.
  std::ifstream lines(art / "lines.txt");
  std::vector<std::pair<std::string, std::string>> known;
  for (std::string line; std::getline(lines, line);) {
    // Only the first tab separates, so later ones stay in the description; a line without a tab is
    // ignored.
    const auto tab = line.find('\t');
    if (tab != std::string::npos) known.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  for (const std::string& name : names) {
    MenuEntry entry;
    entry.name = name;
    for (const auto& [program, text] : known) {
      // The search does not stop at a match, so the last of several lines for one program wins.
      if (program == name) entry.line = text;
    }
    entry.still = ReadStill(art / (name + ".png"));
    entries.push_back(std::move(entry));
  }
  return entries;
}

void DrawMenu(const std::vector<MenuEntry>& entries, int chosen, const std::string& note,
              Canvas& canvas) {
  canvas.Reset(kWidth, kHeight, TextColour(kBlack));
  Centred(canvas, 0, kWidth, 2, "scrollkit - the tour", TextColour(kYellow));
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    const int x = (i % kMenuColumns) * kCellW;
    const int y = kGridTop + (i / kMenuColumns) * kCellH;
    const MenuEntry& entry = entries[static_cast<std::size_t>(i)];
    const bool lit = i == chosen;
    // An entry without a picture gets a grey box and keeps its place in the grid.
    if (entry.still.pixels.empty()) {
      canvas.Fill(x + 4, y + 4, kCellW - 8, kCellH - 8, TextColour(kDarkGrey));
    } else {
      DrawHalfSize(entry.still, x, y, lit ? 100 : 55, canvas);
    }
    Label(canvas, x + 4, y + kCellH - kLineHeight - 4, entry.name,
          TextColour(lit ? kYellow : kGrey));
    // Drawn last so the border lies over the still. The label starts 4 pixels in, clear of the
    // 3-pixel border of the chosen cell.
    canvas.Frame(x, y, kCellW, kCellH, lit ? 3 : 1, TextColour(lit ? kYellow : kDarkGrey));
  }
  // Below three rows of cells: 20 + 300 + 8 = 328. The note follows at 348 and the key help at
  // 378.
  const int bottom = kGridTop + 3 * kCellH + 8;
  // With chosen out of range, such as -1, no cell is lit and this line is left out.
  if (chosen >= 0 && chosen < static_cast<int>(entries.size())) {
    const MenuEntry& entry = entries[static_cast<std::size_t>(chosen)];
    Centred(canvas, 0, kWidth, bottom, entry.name + ": " + entry.line, TextColour(kWhite));
  }
  Centred(canvas, 0, kWidth, bottom + kLineHeight + 4, note, TextColour(kGrey));
  Centred(canvas, 0, kWidth, kHeight - kLineHeight - 6,
          "arrows choose   Enter runs   Esc quits   Alt+Enter fullscreen", TextColour(kLightCyan));
}

int MenuEntryAt(int x, int y, int count) {
  // Refused before dividing, because integer division rounds toward zero: y = 10 would give (10 -
  // 20) / 100 = 0 and count as the first row.
  if (x < 0 || x >= kMenuColumns * kCellW || y < kGridTop) return -1;
  const int entry = (y - kGridTop) / kCellH * kMenuColumns + x / kCellW;
  // Also turns away the empty cells after the last entry.
  return entry < count ? entry : -1;
}

void DrawKeyOverlay(Canvas& canvas) {
  // Over a 320 x 200 screen the box is drawn at twice the resolution, so it
  // covers a quarter of what it would.
  if (canvas.width == kWidth / 2 && canvas.height == kHeight / 2) {
    std::vector<std::uint32_t> doubled(static_cast<std::size_t>(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // Every source pixel becomes a 2 x 2 block: row 399 reads source row 199. canvas.width is
        // still the old row length here, so it may change only after the loop.
        doubled[static_cast<std::size_t>(y * kWidth + x)] =
            canvas.pixels[static_cast<std::size_t>((y / 2) * canvas.width + x / 2)];
      }
    }
    canvas.pixels.swap(doubled);
    // The canvas stays at 640 x 400 afterwards, so a caller has to take its size anew.
    canvas.width = kWidth;
    canvas.height = kHeight;
  }
  struct KeyLine {
    const char* key;
    const char* what;
  };
  static constexpr std::array<KeyLine, 4> kLines{
      KeyLine{"Esc", "menu"}, KeyLine{"Left", "previous demo"}, KeyLine{"Right", "next demo"},
      KeyLine{"F1", "these keys"}};
  // Room for 22 characters and a 4-pixel margin on each side, 184 pixels. The descriptions start
  // at column 7, and the longest, 13 characters, ends at column 20.
  const int w = 22 * kCharWidth + 8;
  const int h = static_cast<int>(kLines.size()) * kLineHeight + 8;
  const int x = 6;
  const int y = 6;
  // Dimmed rather than filled, so the picture stays faintly visible behind the keys.
  canvas.Dim(x, y, w, h, 25);
  canvas.Frame(x, y, w, h, 1, TextColour(kYellow));
  for (std::size_t i = 0; i < kLines.size(); ++i) {
    const int line_y = y + 4 + static_cast<int>(i) * kLineHeight;
    canvas.Text(x + 4, line_y, kLines[i].key, TextColour(kYellow));
    canvas.Text(x + 4 + 7 * kCharWidth, line_y, kLines[i].what, TextColour(kWhite));
  }
}

// Replaces the canvas's size and content, whatever was drawn before. The message gets one line and
// is cut at 80 characters; to_menu only picks the wording of the last line.
void DrawErrorPage(const std::string& name, const std::string& message, bool to_menu,
                   Canvas& canvas) {
  canvas.Reset(kWidth, kHeight, TextColour(kBlack));
  Centred(canvas, 0, kWidth, 150, name + " stopped", TextColour(kYellow));
  Centred(canvas, 0, kWidth, 180, message, TextColour(kWhite));
  Centred(canvas, 0, kWidth, 230, to_menu ? "any key: back to the menu" : "any key: end the tour",
          TextColour(kLightCyan));
}

}  // namespace tour
