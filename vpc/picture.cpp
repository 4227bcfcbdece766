/*
 * Turns a machine state into an RGB picture and writes such pictures as PNG files. RenderPicture
 * picks the graphics or the text path from the mode and sizes the pixel buffer before either
 * renderer runs. The renderers write through a bare pointer with no bounds checks, so that size
 * and their loops must agree. Both draw a source row once, widened by the scale, then copy it
 * downwards.
 */
#include "vpc/picture.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "vpc/character_font.h"
#include "vpc/default_palette.h"

namespace vpc {

namespace {

constexpr int kGraphicsWidth = 320;
constexpr int kGraphicsHeight = 200;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

using Rgb = std::array<std::uint8_t, 3>;

// The 256 DAC registers as 8-bit colours, looked up once per pixel.
std::array<Rgb, 256> DacColours(const MachineState& state) {
  std::array<Rgb, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // Entry i takes bytes 3i to 3i + 2, so entry 16 is read from bytes 48, 49 and 50.
    for (std::size_t c = 0; c < 3; ++c) colours[i][c] = ExpandComponent(state.dac[3 * i + c]);
  }
  return colours;
}

std::array<Rgb, 16> TextColourTable() {
  const std::array<std::uint8_t, 48>& source = TextColours();
  std::array<Rgb, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    for (std::size_t c = 0; c < 3; ++c) colours[i][c] = ExpandComponent(source[3 * i + c]);
  }
  return colours;
}

// Writes `count` copies of one colour.
inline std::uint8_t* Fill(std::uint8_t* out, const Rgb& colour, unsigned count) {
  for (unsigned k = 0; k < count; ++k) {
    out[0] = colour[0];
    out[1] = colour[1];
    out[2] = colour[2];
    out += 3;
  }
  // Points just past the last pixel written, so calls chain along a row.
  return out;
}

// Repeats the row just drawn at `row` scale - 1 more times below it.
void RepeatRow(std::uint8_t* row, std::size_t row_bytes, unsigned scale) {
  // Counting starts at 1 because the drawn row is itself the first copy: scale 3 adds two rows,
  // scale 1 none.
  for (unsigned k = 1; k < scale; ++k) std::memcpy(row + k * row_bytes, row, row_bytes);
}

void RenderGraphics(const MachineState& state, unsigned scale, Picture& picture) {
  const std::array<Rgb, 256> colours = DacColours(state);
  const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * 3;
  std::uint8_t* out = picture.rgb.data();
  // The picture uses the first 64000 bytes of the 65536-byte window; the last 1536 are never
  // drawn.
  const std::uint8_t* pixel = state.video.data();
  for (int y = 0; y < kGraphicsHeight; ++y) {
    std::uint8_t* row = out;
    if (scale == 1) {
      for (int x = 0; x < kGraphicsWidth; ++x) {
        const Rgb& colour = colours[pixel[x]];
        out[0] = colour[0];
        out[1] = colour[1];
        out[2] = colour[2];
        out += 3;
      }
    } else {
      for (int x = 0; x < kGraphicsWidth; ++x) out = Fill(out, colours[pixel[x]], scale);
      RepeatRow(row, row_bytes, scale);
      // The fills leave out at the end of the first drawn row, so it must also skip the copies: at
      // scale 2 a row is 1920 bytes and out lands 3840 past its start.
      out = row + row_bytes * scale;
    }
    pixel += kGraphicsWidth;
  }
}

void RenderText(const MachineState& state, unsigned scale, Picture& picture) {
  const std::array<Rgb, 16> colours = TextColourTable();
  const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * 3;
  std::uint8_t* out = picture.rgb.data();
  for (int cell_row = 0; cell_row < kTextRows; ++cell_row) {
    const std::uint8_t* cells = state.text.data() + cell_row * kTextColumns * 2;
    for (int line = 0; line < kCellHeight; ++line) {
      std::uint8_t* row = out;
      for (int column = 0; column < kTextColumns; ++column) {
        const std::uint8_t character = cells[2 * column];
        const std::uint8_t attribute = cells[2 * column + 1];
        const Rgb& foreground = colours[attribute & 0x0F];
        // All four high bits choose the background, so attribute 0x1F is colour 15 on colour 1,
        // and bit 7 gives a bright background instead of blinking.
        const Rgb& background = colours[attribute >> 4];
        const std::uint8_t bits =
            kCharacterFont8x16[static_cast<std::size_t>(character * kCellHeight + line)];
        // The highest bit is the leftmost pixel of the cell.
        for (int bit = 7; bit >= 0; --bit) {
          out = Fill(out, ((bits >> bit) & 1) != 0 ? foreground : background, scale);
        }
      }
      RepeatRow(row, row_bytes, scale);
      out = row + row_bytes * scale;
    }
  }
}

}  // namespace

Picture RenderPicture(const MachineState& state, unsigned scale) {
  // A scale of 0 would give an empty picture, so it counts as 1.
  scale = std::max(scale, 1u);
  // Every mode other than 13h is drawn as text, 640 by 400 pixels at scale 1.
  const bool graphics = state.mode == 0x13;
  Picture picture;
  picture.width = static_cast<int>(scale) * (graphics ? kGraphicsWidth : kTextColumns * kCellWidth);
  picture.height = static_cast<int>(scale) * (graphics ? kGraphicsHeight : kTextRows * kCellHeight);
  picture.rgb.resize(static_cast<std::size_t>(picture.width) *
                     static_cast<std::size_t>(picture.height) * 3);
  if (graphics) {
    RenderGraphics(state, scale, picture);
  } else {
    RenderText(state, scale, picture);
  }
  return picture;
}

bool WritePng(const std::string& path, const Picture& picture, std::string& error) {
  // Negative sizes are clamped before the cast, which would otherwise turn them into huge unsigned
  // values.
  const std::size_t expected = static_cast<std::size_t>(std::max(picture.width, 0)) *
                               static_cast<std::size_t>(std::max(picture.height, 0)) * 3;
  if (picture.width <= 0 || picture.height <= 0 || picture.rgb.size() != expected) {
    error = "the picture is empty or its size does not match its pixels";
    return false;
  }
  png_image image;
  // libpng's simplified API expects a zeroed structure with its version set before the write call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  // The positive stride means the top row comes first; the null is the colour map, which plain RGB
  // has no use for.
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(),
                                         picture.width * 3, nullptr);
  if (ok == 0) {
    error = "cannot write " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace vpc
