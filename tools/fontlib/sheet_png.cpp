// SPDX-License-Identifier: MIT
#include "tools/fontlib/sheet_png.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "vpc/base/atomic_file.h"

namespace fontlib {

namespace {

// What libpng's callbacks reach. libpng reports a failure by longjmp back
// to Encode, which therefore holds nothing that needs destroying.
struct Writing {
  vpc::AtomicFile* file = nullptr;
  // Kept here because WriteSheetPng reads it after the png struct has been destroyed.
  char message[256] = {};
  std::jmp_buf jump;
};

// libpng requires that its error handler does not return, so this one jumps to the setjmp in
// Encode. The text is copied first, cut to 255 characters.
void Stop(png_structp png, png_const_charp message) {
  auto* writing = static_cast<Writing*>(png_get_error_ptr(png));
  std::snprintf(writing->message, sizeof writing->message, "%s", message);
  std::longjmp(writing->jump, 1);
}

void Ignore(png_structp, png_const_charp) {}

// A failed write goes through png_error into Stop, so control does not come back here and Encode
// returns false.
void WriteBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* writing = static_cast<Writing*>(png_get_io_ptr(png));
  if (!writing->file->Write({data, size}))
    png_error(png, std::strerror(writing->file->write_error()));
}

// Does nothing, but has to be passed: without a flush function libpng uses its own, which takes
// the io pointer for a FILE*.
void Flush(png_structp) {}

// The settings of libpng's simplified writer for 8-bit RGB, so that the
// bytes match vpc::WritePng's.
bool Encode(png_structp png, png_infop info, Writing& writing, const ContactSheet& sheet,
            std::uint8_t* band) {
  // Must come before the libpng calls below, since an error in one of them jumps back here with a
  // nonzero value.
  if (setjmp(writing.jump) != 0) return false;
  const int width = sheet.width();
  const int height = sheet.height();
  // Benign errors now count as errors and end in Stop; as warnings they would vanish in Ignore.
  png_set_benign_errors(png, 0);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  const auto row_bytes = static_cast<std::size_t>(width) * 3;
  for (int top = 0; top < height; top += kSheetBandRows) {
    // The last band may be shorter: a height of 150 gives bands of 64, 64 and 22 rows.
    const int rows = std::min(kSheetBandRows, height - top);
    sheet.DrawRows(top, rows, {band, row_bytes * static_cast<std::size_t>(rows)});
    for (int r = 0; r < rows; ++r)
      png_write_row(png, band + row_bytes * static_cast<std::size_t>(r));
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

bool WriteSheetPng(const std::string& path, const ContactSheet& sheet, std::string& error) {
  if (sheet.width() <= 0 || sheet.height() <= 0) {
    error = "cannot write " + path + ": the sheet is empty";
    return false;
  }
  vpc::AtomicFile file;
  if (!file.Open(path, error)) return false;
  // Allocated outside Encode, where a longjmp would skip its destructor, and sized for a full
  // band.
  std::vector<std::uint8_t> band(static_cast<std::size_t>(sheet.width()) * 3 * kSheetBandRows);
  Writing writing;
  writing.file = &file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writing, &Stop, &Ignore);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // One test covers both failures, as info is also null when png is; destroying a null png does
  // nothing.
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    error = "cannot write " + path + ": out of memory";
    return false;
  }
  png_set_write_fn(png, &writing, &WriteBytes, &Flush);
  const bool encoded = Encode(png, info, writing, sheet, band.data());
  png_destroy_write_struct(&png, &info);
  if (!encoded) {
    error = "cannot write " + path + ": " + writing.message;
    return false;
  }
  // Reached only once the whole image is encoded; the failing paths above return without a commit.
  return file.Commit(error);
}

}  // namespace fontlib
