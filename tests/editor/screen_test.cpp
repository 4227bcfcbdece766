// SPDX-License-Identifier: MIT
// The editing screen: the graphics start-up, the grid, its frame and the
// cursor mark, the zoom, and the light-colours view.
#include <gtest/gtest.h>

#include "tests/editor/editor_run.h"
#include "vpc/core/character_font.h"

namespace edtest {
namespace {

constexpr std::uint8_t kWhite = 255;

// The title "FONT EDIT-CORRECT  SCROLLKIT" in the 8x16 character font, colour
// 255 on 0, 10 pixels per character, on rows 0..15.
std::uint8_t TitlePixel(int x, int y) {
  const std::string title = "FONT EDIT-CORRECT  SCROLLKIT";
  const std::size_t i = static_cast<std::size_t>(x / 10);
  const int k = x % 10;
  if (i >= title.size() || k >= 8) return 0;
  const auto code = static_cast<std::uint8_t>(title[i]);
  const std::uint8_t bits = vpc::kCharacterFont8x16[static_cast<std::size_t>(code * 16 + y)];
  return (bits & (0x80 >> k)) != 0 ? kWhite : 0;
}

void ExpectTitle(const sktest::Snapshot& screen) {
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(screen.Pixel(x, y), TitlePixel(x, y)) << x << "," << y;
    }
  }
}

// The dotted outline of the cell (x1, y1)..(x2, y2): odd x on the top and
// bottom edges, odd y on the left and right edges.
bool OnDottedFrame(int x, int y, int x1, int y1, int x2, int y2) {
  const bool on_row = (y == y1 || y == y2) && x >= x1 && x <= x2 && x % 2 == 1;
  const bool on_column = (x == x1 || x == x2) && y >= y1 && y <= y2 && y % 2 == 1;
  return on_row || on_column;
}

// Part of the editing screen below the title at zoom 3 for a glyph that fits
// the screen, the cursor at (column, row), drawn on a blank screen.
std::uint8_t EditorPixel(const GlyphRecord& glyph, int column, int row, int x, int y) {
  const int zoom = 3;
  const int right = zoom * glyph.width + 10;
  const int bottom = zoom * glyph.height + 40;
  const int cx = 10 + zoom * (column - 1);
  const int cy = 40 + zoom * (row - 1);
  if (OnDottedFrame(x, y, cx, cy, cx + zoom, cy + zoom)) return kWhite;
  if (x >= 10 && x <= right && y >= 40 && y <= bottom) {
    // Neighbouring cells share a line, which the later cell covers.
    const int c = std::min((x - 10) / zoom, glyph.width - 1);
    const int r = std::min((y - 40) / zoom, glyph.height - 1);
    return glyph.pixels[static_cast<std::size_t>(r * glyph.width + c)];
  }
  const bool ring_x = (x == 9 || x == right + 1) && y >= 39 && y <= bottom + 1;
  const bool ring_y = (y == 39 || y == bottom + 1) && x >= 9 && x <= right + 1;
  return ring_x || ring_y ? kWhite : 0;
}

std::vector<std::uint8_t> ShownPalette() {
  std::vector<std::uint8_t> dac = TestPalette();
  dac[765] = dac[766] = dac[767] = 63;
  return dac;
}

TEST(EditorScreen, StartsWithTitleWhiteInterfaceColourAndTheGridOfA) {
  // Glyph pixels avoid 0 and 255, so the frame and the background stand out.
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < 27 * 32; ++i) pixels.push_back(static_cast<std::uint8_t>(1 + i % 200));
  const GlyphRecord a = Glyph('A', 27, 32, pixels);
  const Workspace space(std::vector<GlyphRecord>{Glyph('B', 2, 2, {5, 6, 7, 8}), a});
  const EditorRun run = space.Run("Space Esc");
  ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
  const sktest::Snapshot screen = run.Read(2);
  ASSERT_EQ(screen.mode, 19);
  EXPECT_EQ(screen.dac, ShownPalette());
  ExpectTitle(screen);
  // Grid x 10..91, y 40..136; frame on x 9 and 92, y 39 and 137; cursor mark
  // (10, 40)..(13, 43).
  for (int y = 16; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(screen.Pixel(x, y), EditorPixel(a, 1, 1, x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(screen.Pixel(92, 137), kWhite);
  EXPECT_EQ(screen.Pixel(91, 136), a.pixels.back());
  // Nothing is drawn into the unseen end of the video window.
  for (std::size_t offset = 64000; offset < 65536; ++offset) ASSERT_EQ(screen.video[offset], 0);
}

TEST(EditorScreen, FontWithoutAShowsOnlyTitleAndCursorMark) {
  const Workspace space(std::vector<GlyphRecord>{Glyph('B', 2, 2, {5, 6, 7, 8})});
  const EditorRun run = space.Run("Space Esc");
  ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
  const sktest::Snapshot screen = run.Read(2);
  ExpectTitle(screen);
  for (int y = 16; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const std::uint8_t expected = OnDottedFrame(x, y, 10, 40, 13, 43) ? kWhite : 0;
      ASSERT_EQ(screen.Pixel(x, y), expected) << x << "," << y;
    }
  }
}

TEST(EditorScreen, ZoomGoesDownToZeroAndWrapsTo255AndBack) {
  const Workspace space(BaseFont());  // "A" is 3 x 3, pixels 1..9
  const EditorRun run = space.Run("Space - - - - + Esc");
  ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
  // Reads: 1 help, 2 at zoom 3, 3 at 2, 4 at 1, 5 at 0, 6 at 255, 7 at 0.
  for (const int read : {5, 7}) {
    const sktest::Snapshot screen = run.Read(read);
    // Zoom 0: every cell is the pixel (10, 40), the last one drawn wins; the
    // frame runs from (9, 39) to (11, 41); the cursor mark has no odd pixel.
    EXPECT_EQ(screen.Pixel(10, 40), 9) << read;
    for (const auto& [x, y] :
         {std::pair{9, 39}, {10, 39}, {11, 39}, {9, 40}, {11, 40}, {9, 41}, {10, 41}, {11, 41}}) {
      EXPECT_EQ(screen.Pixel(x, y), kWhite) << read << ": " << x << "," << y;
    }
  }
  // Zoom 255: the cursor cell is 255 pixels wide, its top edge dotted along
  // row 40 from x 11 to 265.
  const sktest::Snapshot wide = run.Read(6);
  for (int x = 11; x <= 265; x += 2) ASSERT_EQ(wide.Pixel(x, 40), kWhite) << x;
  EXPECT_NE(wide.Pixel(267, 40), kWhite);
}

TEST(EditorScreen, PlusAndAnExtendedScanCode45ChangeTheZoom) {
  const Workspace space(BaseFont());
  const EditorRun plus = space.Run("Space + Esc");
  ASSERT_EQ(plus.result.exit_code, 0) << plus.result.err;
  // Zoom 4: frame from (9, 39) to (23, 53).
  const sktest::Snapshot screen = plus.LastRead();
  for (int y = 39; y <= 53; ++y) EXPECT_EQ(screen.Pixel(23, y), kWhite) << y;
  for (int x = 9; x <= 23; ++x) EXPECT_EQ(screen.Pixel(x, 53), kWhite) << x;
  EXPECT_EQ(screen.Pixel(22, 52), 9);

  const EditorRun alt_x = space.Run("Space Alt+X Esc");
  const EditorRun minus = space.Run("Space - Esc");
  EXPECT_EQ(alt_x.LastRead().video, minus.LastRead().video);
}

// Redraws paint over the old picture: the cursor mark lands outside the grid
// of a smaller glyph, and the larger glyph's grid stays visible.
TEST(EditorScreen, CursorMarkOutsideANarrowerGlyph) {
  const Workspace space(BaseFont());
  const EditorRun run = space.Run("Space Right Right Down Down Home ] Esc");
  ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
  const sktest::Snapshot screen = run.LastRead();
  // "]" is 1 x 1 of colour 30: grid (10..13, 40..43), frame (9, 39)..(14, 44).
  EXPECT_EQ(screen.Pixel(12, 42), 30);
  EXPECT_EQ(screen.Pixel(14, 44), kWhite);
  EXPECT_EQ(screen.Pixel(9, 39), kWhite);
  // The cursor at column 3, row 3: its mark (16, 46)..(19, 49).
  for (const auto& [x, y] : {std::pair{17, 46}, {19, 46}, {17, 49}, {19, 49}, {16, 47}, {19, 47}}) {
    EXPECT_EQ(screen.Pixel(x, y), kWhite) << x << "," << y;
  }
  // "A"'s old cells beside it: pixel 5 at (15, 45), pixel 9 at (18, 48).
  EXPECT_EQ(screen.Pixel(15, 45), 5);
  EXPECT_EQ(screen.Pixel(18, 48), 9);
}

TEST(EditorScreen, LightColoursViewAndBackGiveExactlyTheLoadedColours) {
  const Workspace space(BaseFont());
  const EditorRun run = space.Run("Space F9 F9 Esc");
  ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
  // Reads: 1 help, 2 and 3 the first F9, 4 and 5 the second, 6 Escape.
  std::vector<std::uint8_t> light(768, 63);
  light[0] = light[1] = light[2] = 0;
  light[766] = light[767] = 0;  // entry 255 red
  EXPECT_EQ(run.Read(2).dac, ShownPalette());
  EXPECT_EQ(run.Read(4).dac, light);
  EXPECT_EQ(run.Read(6).dac, ShownPalette());
  // Only the colours change, never the pixels.
  EXPECT_EQ(run.Read(2).video, run.Read(4).video);
  EXPECT_EQ(run.Read(2).video, run.Read(6).video);
}

}  // namespace
}  // namespace edtest
