// SPDX-License-Identifier: MIT
#include "tools/interchange/png_image.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>

#include "tools/interchange/format_error.h"
#include "tools/interchange/text_lines.h"

namespace interchange {

namespace {

// Decodes PNG bytes into indices or RGBA and encodes both kinds through libpng, working wholly in
// memory. A Session travels through libpng as its error and I/O pointer, so the callbacks find
// their input position, their output vector and the place for an error message. libpng reports
// errors by a longjmp back into ReadInto or WriteInto, which free the libpng structs and return
// false; DecodePng and Encode turn that into a FormatError. For this reason DecodePng and Encode
// own the vectors and pass them down by reference.
constexpr char kPaletteChunkName[] = "scrollkit";
// 2^24 is 16,777,216 pixels: 4096 x 4096 just fits, while 8192 x 8192 passes the side limit and is
// refused here. At four bytes a pixel the decoded picture stays within 64 MiB.
constexpr std::uint64_t kMaxPngPixels = std::uint64_t{1} << 24;

// What the libpng callbacks share; trivially destructible, so a longjmp over
// it loses nothing.
struct Session {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  // Never greater than size, so size - at in OnRead cannot wrap.
  std::size_t at = 0;
  std::vector<std::uint8_t>* out = nullptr;
  char message[200] = {};
};

// libpng requires that an error handler does not return, hence the jump. The message is copied
// first, cut to fit the buffer, because the caller reads it after the libpng structs are gone.
void OnError(png_structp png, png_const_charp message) {
  auto* session = static_cast<Session*>(png_get_error_ptr(png));
  std::snprintf(session->message, sizeof session->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep to, png_size_t length) {
  auto* session = static_cast<Session*>(png_get_io_ptr(png));
  // A short read has to be an error: libpng expects exactly `length` bytes and has no way to learn
  // of fewer.
  if (length > session->size - session->at) png_error(png, "the file ends inside the picture");
  std::memcpy(to, session->data + session->at, length);
  session->at += length;
}

void OnWrite(png_structp png, png_bytep from, png_size_t length) {
  auto* session = static_cast<Session*>(png_get_io_ptr(png));
  session->out->insert(session->out->end(), from, from + length);
}

// Nothing is buffered, but the function must exist: given no flush callback, libpng falls back on
// its stdio one, which would take the Session for a FILE.
void OnFlush(png_structp) {}

// Reads into `image`; false and session.message on failure. Nothing here
// has a destructor that a longjmp could skip: the vectors live in the caller.
bool ReadInto(Session& session, PngImage& image, std::vector<png_bytep>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, OnError, OnWarning);
  if (png == nullptr) {
    std::snprintf(session.message, sizeof session.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::snprintf(session.message, sizeof session.message, "out of memory");
    return false;
  }
  // Errors raised from here on come back to this point. `png` and `info` are set before it and
  // left alone until the final destroy, so their values are still defined after the jump; a local
  // changed in between would not be.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &session, OnRead);
  // Must precede png_read_info, which checks the header against these limits and raises an error
  // for a larger side.
  png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
  png_set_chunk_malloc_max(png, 64u << 20);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int colour_type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  // Both sides are at most 8192 by now, and the product is taken in 64 bits, so it cannot wrap.
  // The check comes before any pixel memory is set aside.
  if (std::uint64_t{width} * height > kMaxPngPixels) png_error(png, "the picture is too large");
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
  // Taken from the file as stored, before the transformations below, so the opaque alpha that they
  // add to a plain RGB picture does not count.
  image.has_alpha =
      (colour_type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_sPLT_tp splts = nullptr;
  // The format puts sPLT chunks ahead of the image data, so png_read_info has already collected
  // them.
  const int splt_count = png_get_sPLT(png, info, &splts);
  for (int i = 0; i < splt_count; ++i) {
    if (std::strcmp(splts[i].name, kPaletteChunkName) != 0) continue;
    // The limit of 256 holds for each matching chunk; entries of a second chunk with the same name
    // are appended.
    for (int e = 0; e < splts[i].nentries && e < 256; ++e) {
      const png_sPLT_entry& entry = splts[i].entries[e];
      // 16-bit samples keep their high byte: 0xABCD becomes 0xAB.
      const int shift = splts[i].depth == 16 ? 8 : 0;
      image.suggested.push_back({static_cast<std::uint8_t>(entry.red >> shift),
                                 static_cast<std::uint8_t>(entry.green >> shift),
                                 static_cast<std::uint8_t>(entry.blue >> shift)});
    }
  }
  // Indexed pictures skip the expansion to RGBA, so the index values and the order of the colour
  // table survive.
  if (image.indexed) {
    png_colorp plte = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &plte, &entries) != 0) {
      for (int i = 0; i < entries; ++i)
        image.palette.push_back({plte[i].red, plte[i].green, plte[i].blue});
    }
    png_bytep alpha = nullptr;
    int alphas = 0;
    if (png_get_tRNS(png, info, &alpha, &alphas, nullptr) != 0 && alpha != nullptr)
      image.palette_alpha.assign(alpha, alpha + alphas);
    // Spreads 1, 2 and 4-bit indices to one byte each without scaling them: index 3 stays 3.
    if (depth < 8) png_set_packing(png);
  } else {
    // Together these bring every other kind to 8-bit RGBA: expand turns tRNS into alpha and widens
    // small grey samples, strip_16 halves 16-bit samples, grey becomes RGB, and 0xFF is added as
    // alpha where there is none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  // Lets png_read_image run all passes of an interlaced picture; it must be set before
  // png_read_update_info.
  png_set_interlace_handling(png);
  // Applies the transformations to `info`; until then png_get_rowbytes would give the stored row
  // size, not the decoded one.
  png_read_update_info(png, info);
  const std::size_t channels = image.indexed ? 1 : 4;
  // The row pointers below are spaced by width * channels, so a longer row would make libpng write
  // into the next one, and past the buffer on the last.
  if (png_get_rowbytes(png, info) != width * channels) png_error(png, "unexpected row layout");
  image.pixels.resize(std::size_t{width} * height * channels);
  rows.resize(height);
  // y * width is 32-bit arithmetic and cannot wrap, since the pixel count is capped above. The
  // pointers stay valid because `pixels` is not resized again.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.pixels.data() + y * width * channels;
  png_read_image(png, rows.data());
  // Reads the chunks after the image data too, so damage there also fails the decode.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Borrows the pixels and palette; both must outlive the Encode call.
struct WriteSpec {
  int width = 0;
  int height = 0;
  bool indexed = false;
  const std::uint8_t* pixels = nullptr;
  std::span<const Rgb> palette;  // PLTE (indexed) or the sPLT (RGBA)
};

bool WriteInto(Session& session, const WriteSpec& spec, std::vector<png_color>& plte,
               std::vector<png_sPLT_entry>& splt_entries, std::vector<png_bytep>& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &session, OnError, OnWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // As in ReadInto, libpng errors return here, and the vectors filled below belong to Encode so
  // that the jump skips no destructor.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &session, OnWrite, OnFlush);
  const auto w = static_cast<png_uint_32>(spec.width);
  const auto h = static_cast<png_uint_32>(spec.height);
  png_set_IHDR(png, info, w, h, 8, spec.indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // One tRNS entry makes palette entry 0 fully transparent; entries without a tRNS value count as
  // opaque.
  png_byte transparent[1] = {0};
  // png_sPLT_t wants a pointer to non-const char, so the constant is copied to a local array.
  char name[sizeof kPaletteChunkName];
  std::memcpy(name, kPaletteChunkName, sizeof name);
  png_sPLT_t splt{};
  if (spec.indexed) {
    for (const Rgb& c : spec.palette) plte.push_back({c.r, c.g, c.b});
    png_set_PLTE(png, info, plte.data(), static_cast<int>(plte.size()));
    png_set_tRNS(png, info, transparent, 1, nullptr);
  } else if (!spec.palette.empty()) {
    // The last two values are alpha, fully opaque, and frequency, left at 0.
    for (const Rgb& c : spec.palette) splt_entries.push_back({c.r, c.g, c.b, 255, 0});
    splt.name = name;
    splt.depth = 8;
    splt.entries = splt_entries.data();
    splt.nentries = static_cast<int>(splt_entries.size());
    png_set_sPLT(png, info, &splt, 1);
  }
  // PLTE, tRNS and sPLT must be set before this call, which writes the chunks that go ahead of the
  // image data.
  png_write_info(png, info);
  const std::size_t channels = spec.indexed ? 1 : 4;
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y)
    rows[y] = const_cast<png_bytep>(spec.pixels + y * w * channels);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::vector<std::uint8_t> Encode(const WriteSpec& spec) {
  std::vector<std::uint8_t> out;
  Session session;
  session.out = &out;
  std::vector<png_color> plte;
  std::vector<png_sPLT_entry> splt_entries;
  std::vector<png_bytep> rows;
  if (!WriteInto(session, spec, plte, splt_entries, rows))
    throw FormatError(std::string("cannot encode the PNG picture: ") + session.message);
  return out;
}

}  // namespace

PngImage DecodePng(std::span<const std::uint8_t> bytes) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0)
    throw FormatError("not a PNG picture (no PNG signature)");
  // libpng takes a chunk's length on trust and sets aside that much before it
  // reads the chunk: a few bytes claiming a 1.8 GB sPLT chunk would take
  // 1.8 GB. A chunk cannot be longer than the rest of the file.
  for (std::size_t at = 8; at + 8 <= bytes.size();) {
    const std::size_t length = std::size_t{bytes[at]} << 24 | std::size_t{bytes[at + 1]} << 16 |
                               std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
    // The loop condition ensures at + 8 <= size, so the subtraction cannot wrap. The four CRC
    // bytes are not counted; if they are cut off, OnRead reports the end of the file.
    if (length > bytes.size() - at - 8)
      throw FormatError(
          "damaged PNG picture: chunk " +
          Quoted(std::string_view(reinterpret_cast<const char*>(bytes.data() + at + 4), 4)) +
          " at offset " + std::to_string(at) + " claims " + std::to_string(length) +
          " bytes, more than the file holds");
    at += 12 + length;  // length, type, data and CRC
  }
  Session session;
  session.data = bytes.data();
  session.size = bytes.size();
  PngImage image;
  std::vector<png_bytep> rows;
  if (!ReadInto(session, image, rows))
    throw FormatError(std::string("damaged PNG picture: ") + session.message);
  return image;
}

// `indices` must hold width * height bytes: only its pointer is passed on, so its length is not
// checked.
std::vector<std::uint8_t> EncodeIndexedPng(int width, int height,
                                           std::span<const std::uint8_t> indices,
                                           std::span<const Rgb> palette) {
  return Encode({width, height, true, indices.data(), palette});
}

// `rgba` must hold width * height * 4 bytes, again unchecked. With an empty `suggested` no sPLT
// chunk is written.
std::vector<std::uint8_t> EncodeRgbaPng(int width, int height, std::span<const std::uint8_t> rgba,
                                        std::span<const Rgb> suggested) {
  return Encode({width, height, false, rgba.data(), suggested});
}

// Reads only the first 24 bytes and applies no limits, so the result may be zero or larger than
// kMaxPngSide. Numbers are big-endian: bytes 00 00 01 00 give 256.
std::optional<PngSize> PeekPngSize(std::span<const std::uint8_t> bytes) {
  constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  constexpr std::size_t kHeaderEnd =
      8 + 8 + 8;  // signature, IHDR length and type, width and height
  if (bytes.size() < kHeaderEnd || !std::equal(bytes.begin(), bytes.begin() + 8, kSignature) ||
      !std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR"))
    return std::nullopt;
  const auto be32 = [&](std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]};
  };
  return PngSize{be32(16), be32(20)};
}

}  // namespace interchange
