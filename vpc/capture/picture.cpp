// SPDX-License-Identifier: MIT
#include "vpc/capture/picture.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "vpc/base/atomic_file.h"
#include "vpc/base/screen_geometry.h"
#include "vpc/core/character_font.h"
#include "vpc/core/default_palette.h"

namespace vpc {

namespace {

// Draws the machine's screen as 8-bit RGB and encodes such pictures as PNG. RenderPictureInto
// sizes the buffer, builds a table of packed colours for the current mode and gives Render a
// function that paints one unscaled row; Render calls it once per screen row and repeats pixels
// and rows for larger scales. WritePng is separate: it takes any Picture whose size matches its
// pixels, encodes it in memory and passes the bytes to the atomic writer.
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// A colour packed as red | green << 8 | blue << 16, so that its first three
// bytes in memory are red, green, blue.
using Packed = std::uint32_t;
static_assert(std::endian::native == std::endian::little, "Put4 stores packed colours bytewise");

Packed Pack(std::span<const std::uint8_t> table, std::size_t index) {
  const std::uint32_t pixel = DacPixel(table, index);
  // Swaps red and blue and clears the top byte: 0x112233 becomes 0x332211, stored as 11 22 33.
  // Put4 ORs neighbouring colours into that top byte, so it must be zero.
  return (pixel >> 16 & 0xFFu) | (pixel & 0xFF00u) | (pixel & 0xFFu) << 16;
}

// The 256 DAC registers as 8-bit colours, looked up once per pixel.
std::array<Packed, 256> DacColours(const MachineState& state) {
  std::array<Packed, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = Pack(state.dac, i);
  return colours;
}

std::array<Packed, 16> TextColourTable() {
  // Text colours come from this fixed table and not from state.dac, so DAC changes do not show in
  // text mode.
  const std::array<std::uint8_t, 48>& source = TextColours();
  std::array<Packed, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = Pack(source, i);
  return colours;
}

// Four pixels as 12 RGB bytes, stored as three 32-bit words (separate
// stores: a 12-byte local array would go through the stack).
inline std::uint8_t* Put4(std::uint8_t* out, Packed a, Packed b, Packed c, Packed d) {
  // The bytes come out as aR aG aB bR, then bG bB cR cG, then cB dR dG dB; the low byte of each
  // word is stored first.
  const std::uint32_t first = a | b << 24;
  const std::uint32_t second = b >> 8 | c << 16;
  const std::uint32_t third = c >> 16 | d << 8;
  std::memcpy(out, &first, 4);
  std::memcpy(out + 4, &second, 4);
  std::memcpy(out + 8, &third, 4);
  return out + 12;
}

// One screen row at scale 1 (320 or 640 pixels); widths are multiples of 4.
void GraphicsRow(const MachineState& state, const std::array<Packed, 256>& colours, int y,
                 std::uint8_t* out) {
  const std::uint8_t* pixel = state.video.data() + y * kGraphicsWidth;
  for (int x = 0; x < kGraphicsWidth; x += 4) {
    out = Put4(out, colours[pixel[x]], colours[pixel[x + 1]], colours[pixel[x + 2]],
               colours[pixel[x + 3]]);
  }
}

void TextRow(const MachineState& state, const std::array<Packed, 16>& colours, int y,
             std::uint8_t* out) {
  const std::uint8_t* cells = state.text.data() + (y / kCellHeight) * kTextColumns * 2;
  const int line = y % kCellHeight;
  for (int column = 0; column < kTextColumns; ++column) {
    const std::uint8_t character = cells[2 * column];
    const std::uint8_t attribute = cells[2 * column + 1];
    // ink[0] is the background from the high four bits, ink[1] the foreground from the low four:
    // attribute 0x1E gives background 1 and foreground 14. All four high bits choose a colour, so
    // none of them means blinking.
    const Packed ink[2] = {colours[attribute >> 4], colours[attribute & 0x0F]};
    const unsigned bits =
        kCharacterFont8x16[static_cast<std::size_t>(character * kCellHeight + line)];
    out = Put4(out, ink[bits >> 7 & 1], ink[bits >> 6 & 1], ink[bits >> 5 & 1], ink[bits >> 4 & 1]);
    out = Put4(out, ink[bits >> 3 & 1], ink[bits >> 2 & 1], ink[bits >> 1 & 1], ink[bits & 1]);
  }
}

// Widens a scale-1 row: each pixel `scale` times.
void WidenRow(const std::uint8_t* row, int width, unsigned scale, std::uint8_t* out) {
  for (int x = 0; x < width; ++x) {
    for (unsigned k = 0; k < scale; ++k) {
      std::memcpy(out, row + 3 * x, 3);
      out += 3;
    }
  }
}

template <typename DrawRow>
void Render(int width, int height, unsigned scale, Picture& picture, DrawRow draw_row) {
  // Taken from the picture, whose width is already scaled, so the caller must have set its size
  // and resized rgb first.
  const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * 3;
  // Stays empty at scale 1, where rows are drawn straight into the picture.
  std::vector<std::uint8_t> narrow(scale == 1 ? 0 : static_cast<std::size_t>(width) * 3);
  std::uint8_t* out = picture.rgb.data();
  for (int y = 0; y < height; ++y) {
    if (scale == 1) {
      draw_row(y, out);
      out += row_bytes;
      continue;
    }
    draw_row(y, narrow.data());
    WidenRow(narrow.data(), width, scale, out);
    // Only the first of the scale rows is widened; the others are copies of it. At scale 3 that is
    // one widening and two copies.
    for (unsigned k = 1; k < scale; ++k) std::memcpy(out + k * row_bytes, out, row_bytes);
    out += row_bytes * scale;
  }
}

}  // namespace

Picture RenderPicture(const MachineState& state, unsigned scale) {
  Picture picture;
  RenderPictureInto(state, scale, picture);
  return picture;
}

void RenderPictureInto(const MachineState& state, unsigned scale, Picture& picture) {
  // A scale of 0 is drawn as 1.
  scale = std::max(scale, 1u);
  const bool graphics = state.mode == 0x13;
  picture.width = static_cast<int>(scale) * (graphics ? kGraphicsWidth : kTextColumns * kCellWidth);
  picture.height = static_cast<int>(scale) * (graphics ? kGraphicsHeight : kTextRows * kCellHeight);
  // Old contents need no clearing, because Render writes every byte; at an unchanged size the
  // buffer is simply reused.
  picture.rgb.resize(static_cast<std::size_t>(picture.width) *
                     static_cast<std::size_t>(picture.height) * 3);
  if (graphics) {
    const std::array<Packed, 256> colours = DacColours(state);
    Render(kGraphicsWidth, kGraphicsHeight, scale, picture,
           [&](int y, std::uint8_t* out) { GraphicsRow(state, colours, y, out); });
  } else {
    const std::array<Packed, 16> colours = TextColourTable();
    Render(kTextColumns * kCellWidth, kTextRows * kCellHeight, scale, picture,
           [&](int y, std::uint8_t* out) { TextRow(state, colours, y, out); });
  }
}

bool WritePng(const std::string& path, const Picture& picture, std::string& error) {
  // Negative sizes are taken as 0, since converting them to size_t would give huge values.
  const std::size_t expected = static_cast<std::size_t>(std::max(picture.width, 0)) *
                               static_cast<std::size_t>(std::max(picture.height, 0)) * 3;
  // libpng is told only the width, height and row stride, not the buffer's length, so a buffer
  // that is too short must be turned away here.
  if (picture.width <= 0 || picture.height <= 0 || picture.rgb.size() != expected) {
    error = "the picture is empty or its size does not match its pixels";
    return false;
  }
  png_image image;
  // libpng's simplified API expects a zeroed structure with the version set before any call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  // Encoded in memory and written by the atomic writer: libpng's own
  // write-to-file would truncate the target first and delete it on failure.
  png_alloc_size_t size = 0;
  // A first encoding pass without an output buffer, which only yields the number of bytes needed.
  if (png_image_write_get_memory_size(image, size, 0, picture.rgb.data(), picture.width * 3,
                                      nullptr) == 0) {
    error = "cannot write " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  std::vector<std::uint8_t> bytes(size);
  // size goes in as the buffer's capacity and comes back as the bytes written, to which the vector
  // is then cut.
  const int ok = png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.rgb.data(),
                                           picture.width * 3, nullptr);
  if (ok == 0) {
    error = "cannot write " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  bytes.resize(size);
  return WriteFileAtomically(path, bytes, error);
}

}  // namespace vpc
