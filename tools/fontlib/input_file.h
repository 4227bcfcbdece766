// SPDX-License-Identifier: MIT
// Reading a font, palette or source file without surprises: only a regular
// file is opened (a folder, FIFO or device is refused without blocking), and
// no more is read than a file of its kind can usefully hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/fontlib/font_file.h"

namespace fontlib {

// The largest font file that means anything: the signature and 256 records of
// 255x255 (a later record of a code only replaces an earlier one).
inline constexpr std::size_t kFontFileLimit = kSignatureBytes + 256 * (3 + 255 * 255);
// The largest text source: 256 glyphs of 255x255 in hex rows take about 33 MB.
inline constexpr std::size_t kSourceLimit = 64u << 20;

// What a reader expects of a file.
struct InputKind {
  const char* name;          // "font file": the refusals name it
  std::size_t limit;         // the most bytes read
  bool refuse_larger;        // a larger file is refused (else only its first bytes are read)
  const char* limit_why;     // why the limit is what it is, for the refusal
  const char* regular_note;  // what a file of this kind is, for a refusal of a non-regular one
};

inline constexpr InputKind kFontInput{"font file", kFontFileLimit, true,
                                      "the 20-byte header and 256 records of 255x255",
                                      "a font file is a regular file"};
// The loaders read the first 768 bytes of a palette file and no more.
inline constexpr InputKind kPaletteInput{"palette file", kPaletteBytes, false, "",
                                         "a palette file is a regular file and needs 768 bytes"};
inline constexpr InputKind kSourceInput{"source", kSourceLimit, true,
                                        "256 glyphs of 255x255 in hex rows take about 33 MB",
                                        "a source is a regular text file"};

struct InputFile {
  std::vector<std::uint8_t> bytes;  // at most kind.limit of them
  std::uint64_t file_size = 0;      // the whole file's size
};

// The file's bytes, or nullopt and a reason naming the path ("cannot open
// PATH: No such file or directory", "cannot read PATH: it is a folder, ...").
std::optional<InputFile> ReadInputFile(const std::string& path, const InputKind& kind,
                                       std::string& error);

}  // namespace fontlib
