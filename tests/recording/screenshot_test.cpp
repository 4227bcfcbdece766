// SPDX-License-Identifier: MIT
// The window's Ctrl+F5 pictures, made without a window: file names that
// never overwrite, the 1x picture exact, the 4:3 one crisp.
#include "vpc/capture/screenshot.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "tests/support/png_read.h"
#include "tests/support/run.h"

namespace sktest {
namespace {

// Runs the test body in `dir` and goes back afterwards.
class InFolder {
 public:
  explicit InFolder(const fs::path& dir) : back_(fs::current_path()) { fs::current_path(dir); }
  ~InFolder() { fs::current_path(back_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path back_;
};

TEST(CaptureName, SkipsEveryNumberWhoseFilesExist) {
  TempDir dir;
  const std::array<std::string_view, 2> endings{".png", "-4x3.png"};
  EXPECT_EQ(vpc::FreeCaptureName(dir.path(), "simple", endings), dir / "simple-001");
  std::ofstream(dir / "simple-001.png");
  std::ofstream(dir / "simple-002-4x3.png");  // either file takes the number
  std::ofstream(dir / "bars-003.png");        // another program's name does not
  EXPECT_EQ(vpc::FreeCaptureName(dir.path(), "simple", endings), dir / "simple-003");
}

// A 320x200 picture whose pixels all differ from their neighbours.
std::vector<std::uint32_t> Pattern(int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint32_t>(
          (x * 7 % 256) << 16 | (y * 13 % 256) << 8 | ((x + y) % 2) * 255);
    }
  }
  return pixels;
}

std::uint32_t PixelAt(const PngPicture& image, int x, int y) {
  const auto at = static_cast<std::size_t>((y * image.width + x) * 3);
  return static_cast<std::uint32_t>(image.rgb[at] << 16 | image.rgb[at + 1] << 8 |
                                    image.rgb[at + 2]);
}

TEST(Screenshot, WritesThePictureAt1xAndCrispAt4x3) {
  TempDir dir;
  InFolder in(dir.path());
  const std::vector<std::uint32_t> pixels = Pattern(320, 200);
  vpc::Captures captures("demo", {});
  ASSERT_TRUE(captures.WriteScreenshot(pixels, 320, 200, 1600, 1200));
  ASSERT_TRUE(captures.WriteScreenshot(pixels, 320, 200, 1600, 1200));  // does not overwrite

  for (const char* name : {"demo-001", "demo-002"}) {
    const PngPicture plain = ReadPng(dir / (std::string(name) + ".png"));
    ASSERT_EQ(plain.width, 320);
    ASSERT_EQ(plain.height, 200);
    const PngPicture wide = ReadPng(dir / (std::string(name) + "-4x3.png"));
    ASSERT_EQ(wide.width, 1600);
    ASSERT_EQ(wide.height, 1200);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const std::uint32_t colour = pixels[static_cast<std::size_t>(y * 320 + x)];
        ASSERT_EQ(PixelAt(plain, x, y), colour) << x << "," << y;
        // Each pixel a 5 x 6 block of its own colour, nothing blended.
        ASSERT_EQ(PixelAt(wide, 5 * x, 6 * y), colour);
        ASSERT_EQ(PixelAt(wide, 5 * x + 4, 6 * y + 5), colour);
      }
    }
  }
}

TEST(Screenshot, RefusesAPictureThatIsNotThere) {
  TempDir dir;
  InFolder in(dir.path());
  vpc::Captures captures("demo", {});
  EXPECT_FALSE(captures.WriteScreenshot({}, 0, 0, 960, 720));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace sktest
