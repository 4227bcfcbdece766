// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "png.h"

namespace {

// Turns 8-bit RGB rows into a complete PNG in memory: the rows with their filter bytes are wrapped
// in an uncompressed zlib stream, which becomes the one IDAT chunk between IHDR and IEND. PutChunk
// frames these chunks and adds the checksum that Crc works out bit by bit. A caller that passes no
// memory gets the size back and can then call again with enough of it.
std::uint32_t Crc(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBig(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length counts the data alone, while the CRC covers the type as well.
void PutChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
  PutBig(out, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBig(out, Crc(body.data(), body.size()));
}

void Fail(png_image* image, const char* why) {
  std::snprintf(image->message, sizeof image->message, "%s", why);
  image->warning_or_error = 2;
}

}  // namespace

int png_image_write_to_memory(png_image* image, void* memory, png_alloc_size_t* size, int,
                              const void* buffer, int row_stride, const void*) {
  if (image->format != PNG_FORMAT_RGB || image->width == 0 || image->height == 0) {
    Fail(image, "only 8-bit RGB pictures are written");
    return 0;
  }
  const auto* pixels = static_cast<const std::uint8_t*>(buffer);
  const std::size_t row_bytes = std::size_t{image->width} * 3;
  // Every row: filter byte 0, then the row.
  std::vector<std::uint8_t> raw;
  raw.reserve((row_bytes + 1) * image->height);
  for (png_uint_32 y = 0; y < image->height; ++y) {
    raw.push_back(0);
    // row_stride is in bytes and may exceed row_bytes; what lies between the rows is left out.
    const std::uint8_t* row = pixels + static_cast<std::size_t>(row_stride) * y;
    raw.insert(raw.end(), row, row + row_bytes);
  }
  // zlib stream of stored blocks, with its Adler-32.
  std::vector<std::uint8_t> deflated{0x78, 0x01};
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : raw) {
    // Taking the remainder at every step keeps both sums below 65521, so they fit the two 16-bit
    // halves of the checksum.
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block's length has 16 bits, hence the 65535, and is followed by its complement. 70000
  // raw bytes make a block of 65535 with flag 0 and a last one of 4465 with flag 1.
  for (std::size_t at = 0; at < raw.size(); at += 65535) {
    const std::size_t block = std::min<std::size_t>(65535, raw.size() - at);
    deflated.push_back(at + block >= raw.size() ? 1 : 0);
    deflated.push_back(static_cast<std::uint8_t>(block));
    deflated.push_back(static_cast<std::uint8_t>(block >> 8));
    deflated.push_back(static_cast<std::uint8_t>(~block));
    deflated.push_back(static_cast<std::uint8_t>(~block >> 8));
    deflated.insert(deflated.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                    raw.begin() + static_cast<std::ptrdiff_t>(at + block));
  }
  PutBig(deflated, b << 16 | a);

  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBig(header, image->width);
  PutBig(header, image->height);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", deflated);
  PutChunk(out, "IEND", {});

  // The picture is built in full even when just the size is asked for. If the memory is too small,
  // *size keeps the caller's value.
  if (memory != nullptr) {
    if (*size < out.size()) {
      Fail(image, "the memory given is too small");
      return 0;
    }
    std::memcpy(memory, out.data(), out.size());
  }
  *size = out.size();
  return 1;
}

void png_image_free(png_image*) {}
