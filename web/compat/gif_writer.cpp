// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "gif_lib.h"

namespace {

// Builds a complete GIF in memory and hands it to the caller's output function when the file is
// closed. The state lives in an Encoder behind the handle's Private pointer, and the calls append
// to its byte list as they come, so the caller's order is the file's order: open, screen,
// extensions, then a picture's descriptor and its lines. Lines are gathered until the picture is
// complete and then coded in one go. A failing output therefore shows up at EGifCloseFile, not
// before.
constexpr int kWriteFailed = 2;
constexpr int kNoMemory = 9;

struct Encoder {
  OutputFunc output = nullptr;
  std::vector<std::uint8_t> out;  // written at close
  int pixels_left = 0;
  int bits = 8;
  std::vector<std::uint8_t> image;
};

Encoder& Of(GifFileType* gif) {
  return *static_cast<Encoder*>(gif->Private);
}

void Put16(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Gives the smallest number of bits, at least 1, that can index `count` colours: 5 colours need 3
// bits, 256 need 8.
int BitsFor(int count) {
  int bits = 1;
  while ((1 << bits) < count) ++bits;
  return bits;
}

// GIF stores a colour table's size as a power of two, so the places after ColorCount are filled
// with black.
void PutMap(std::vector<std::uint8_t>& out, const ColorMapObject* map) {
  for (int i = 0; i < (1 << map->BitsPerPixel); ++i) {
    const GifColorType colour = i < map->ColorCount ? map->Colors[i] : GifColorType{0, 0, 0};
    out.insert(out.end(), {colour.Red, colour.Green, colour.Blue});
  }
}

// LZW as GIF uses it: clear code first, codes growing to 12 bits, the table
// started anew when it is full, data in sub-blocks of at most 255 bytes.
void EncodeImage(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& pixels,
                 int colour_bits) {
  // GIF allows no code size below 2, even for pictures of two colours.
  const int min_code = colour_bits < 2 ? 2 : colour_bits;
  const int clear = 1 << min_code;
  const int end = clear + 1;
  out.push_back(static_cast<std::uint8_t>(min_code));
  std::vector<std::uint8_t> data;
  std::uint32_t buffer = 0;
  int buffered = 0;
  int code_bits = min_code + 1;
  // Packs codes from the low bit up. Fewer than 8 bits stay behind after a call, so with a 12-bit
  // code the buffer holds at most 19.
  const auto emit = [&](int code) {
    buffer |= static_cast<std::uint32_t>(code) << buffered;
    buffered += code_bits;
    while (buffered >= 8) {
      data.push_back(static_cast<std::uint8_t>(buffer));
      buffer >>= 8;
      buffered -= 8;
    }
  };
  // table[prefix * 256 + byte] = code + 1 (0: none)
  std::vector<std::uint16_t> table(4096 * 256, 0);
  int next = end + 1;
  emit(clear);
  int prefix = -1;
  for (const std::uint8_t pixel : pixels) {
    if (prefix < 0) {
      prefix = pixel;
      continue;
    }
    const std::size_t slot = static_cast<std::size_t>(prefix) * 256 + pixel;
    if (table[slot] != 0) {
      prefix = table[slot] - 1;
      continue;
    }
    emit(prefix);
    if (next < 4096) {
      table[slot] = static_cast<std::uint16_t>(next + 1);
      // The entry just made may be the first that needs another bit. With 8-bit colours the codes
      // begin at 9 bits, and entry 512 widens them to 10 for the next emit.
      if (next == (1 << code_bits) && code_bits < 12) ++code_bits;
      ++next;
    } else {
      // The clear code must still go out at the old width, so code_bits is reset after it.
      emit(clear);
      std::fill(table.begin(), table.end(), 0);
      next = end + 1;
      code_bits = min_code + 1;
    }
    prefix = pixel;
  }
  if (prefix >= 0) emit(prefix);
  // A clear code before the end, so the end code's size is the starting one.
  emit(clear);
  code_bits = min_code + 1;
  emit(end);
  if (buffered > 0) data.push_back(static_cast<std::uint8_t>(buffer));
  // 300 bytes of codes become blocks of 255 and 45; the zero length after the loop ends the
  // picture's data.
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t size = std::min<std::size_t>(255, data.size() - at);
    out.push_back(static_cast<std::uint8_t>(size));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + size));
  }
  out.push_back(0);
}

}  // namespace

GifFileType* EGifOpen(void* user_data, OutputFunc output, int* error) {
  auto* gif = new (std::nothrow) GifFileType{0, user_data, new (std::nothrow) Encoder};
  if (gif == nullptr || gif->Private == nullptr) {
    if (error != nullptr) *error = kNoMemory;
    delete gif;
    return nullptr;
  }
  Of(gif).output = output;
  const char* signature = "GIF89a";
  Of(gif).out.assign(signature, signature + 6);
  return gif;
}

void EGifSetGifVersion(GifFileType*, bool) {}

int EGifPutScreenDesc(GifFileType* gif, int width, int height, int, int background,
                      const ColorMapObject* map) {
  auto& out = Of(gif).out;
  Put16(out, width);
  Put16(out, height);
  const int bits = map != nullptr ? map->BitsPerPixel : 1;
  // The top bit says that a colour table follows, the middle field gives 8 bits per primary
  // colour, and the low three bits hold the table's bits less one. A map of 256 colours gives
  // 0xF7.
  out.push_back(static_cast<std::uint8_t>((map != nullptr ? 0x80 : 0) | (7 << 4) | (bits - 1)));
  out.push_back(static_cast<std::uint8_t>(background));
  out.push_back(0);
  if (map != nullptr) PutMap(out, map);
  return GIF_OK;
}

int EGifPutExtensionLeader(GifFileType* gif, int code) {
  Of(gif).out.insert(Of(gif).out.end(), {0x21, static_cast<std::uint8_t>(code)});
  return GIF_OK;
}

int EGifPutExtensionBlock(GifFileType* gif, int length, const void* data) {
  auto& out = Of(gif).out;
  // The length is stored in one byte, so a block may hold at most 255 bytes.
  out.push_back(static_cast<std::uint8_t>(length));
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + length);
  return GIF_OK;
}

int EGifPutExtensionTrailer(GifFileType* gif) {
  Of(gif).out.push_back(0);
  return GIF_OK;
}

int EGifPutExtension(GifFileType* gif, int code, int length, const void* data) {
  EGifPutExtensionLeader(gif, code);
  EGifPutExtensionBlock(gif, length, data);
  return EGifPutExtensionTrailer(gif);
}

size_t EGifGCBToExtension(const GraphicsControlBlock* control, GifByteType* extension) {
  extension[0] =
      static_cast<GifByteType>((control->DisposalMode & 7) << 2 | (control->UserInputFlag ? 2 : 0) |
                               (control->TransparentColor != -1 ? 1 : 0));
  extension[1] = static_cast<GifByteType>(control->DelayTime & 0xFF);
  extension[2] = static_cast<GifByteType>(control->DelayTime >> 8 & 0xFF);
  extension[3] = static_cast<GifByteType>(control->TransparentColor);
  // With no transparent colour the -1 is cut to 255, which readers ignore because the flag in byte
  // 0 is clear.
  return 4;
}

int EGifPutImageDesc(GifFileType* gif, int left, int top, int width, int height, bool,
                     const ColorMapObject* map) {
  Encoder& encoder = Of(gif);
  auto& out = encoder.out;
  out.push_back(0x2C);
  Put16(out, left);
  Put16(out, top);
  Put16(out, width);
  Put16(out, height);
  out.push_back(static_cast<std::uint8_t>(map != nullptr ? 0x80 | (map->BitsPerPixel - 1) : 0));
  if (map != nullptr) PutMap(out, map);
  // Without a map of its own a picture is coded with 8 bits, which covers every byte value. With a
  // map, pixels must stay below 1 << bits, or they could be taken for control codes.
  encoder.bits = map != nullptr ? map->BitsPerPixel : 8;
  encoder.pixels_left = width * height;
  encoder.image.clear();
  return GIF_OK;
}

// The lengths must add up to width * height: with fewer pixels the picture is not coded and its
// descriptor stands without data.
int EGifPutLine(GifFileType* gif, GifPixelType* line, int length) {
  Encoder& encoder = Of(gif);
  encoder.image.insert(encoder.image.end(), line, line + length);
  encoder.pixels_left -= length;
  if (encoder.pixels_left <= 0) EncodeImage(encoder.out, encoder.image, encoder.bits);
  return GIF_OK;
}

int EGifCloseFile(GifFileType* gif, int* error) {
  std::unique_ptr<GifFileType> owner(gif);
  // Private is a void pointer, so the encoder needs an owner of its own. Both are freed on return,
  // whether or not the output failed, and the handle must not be used again.
  std::unique_ptr<Encoder> encoder(static_cast<Encoder*>(gif->Private));
  encoder->out.push_back(0x3B);
  bool ok = true;
  constexpr std::size_t kChunk = 1 << 20;
  for (std::size_t at = 0; at < encoder->out.size() && ok; at += kChunk) {
    const int count = static_cast<int>(std::min(kChunk, encoder->out.size() - at));
    ok = encoder->output(gif, encoder->out.data() + at, count) == count;
  }
  if (!ok && error != nullptr) *error = kWriteFailed;
  return ok ? GIF_OK : GIF_ERROR;
}

// Copies the colours, so the caller's array may go away; GifFreeMapObject frees both the copy and
// the map.
ColorMapObject* GifMakeMapObject(int colour_count, const GifColorType* colours) {
  auto* map = new ColorMapObject{colour_count, BitsFor(colour_count), false,
                                 new GifColorType[static_cast<std::size_t>(colour_count)]};
  std::memcpy(map->Colors, colours, sizeof(GifColorType) * static_cast<std::size_t>(colour_count));
  return map;
}

void GifFreeMapObject(ColorMapObject* map) {
  if (map == nullptr) return;
  delete[] map->Colors;
  delete map;
}

const char* GifErrorString(int error) {
  switch (error) {
    case kWriteFailed:
      return "Failed to write to given file";
    case kNoMemory:
      return "Failed to allocate required memory";
    default:
      return "Unknown error";
  }
}
