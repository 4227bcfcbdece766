// SPDX-License-Identifier: MIT
#include "tools/scrollkit/palette_info.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace scrollkit {

// Reports a palette file's size, its number of distinct colours and whether its components fit the
// DAC. A file that is too short ends the report early and is the only case that returns a reason;
// components over 63 are described in the report but still give nullopt.
std::optional<std::string> ReportPalette(std::ostream& out, const std::string& path,
                                         const tools::InputFile& file) {
  out << path << ": " << file.file_size << " bytes\n";
  // The test is on the bytes in memory, not on the file's size, because the loops below index up
  // to byte 767.
  if (file.bytes.size() < fontlib::kPaletteBytes) {
    out << "a palette file, cut short: it needs 768 bytes (256 colours of RED GREEN BLUE)\n";
    return path + " has " + std::to_string(file.file_size) +
           " bytes, a palette file needs 768; the programs stop with run-time error 100";
  }
  out << "a palette file: 256 colours of RED GREEN BLUE, entry 0 first\n";
  if (file.file_size > fontlib::kPaletteBytes) {
    out << "the programs read the first 768 bytes; the other "
        << file.file_size - fontlib::kPaletteBytes << " are never read\n";
  }
  std::set<std::tuple<int, int, int>> colours;
  int over = 0;
  int largest = 0;
  for (std::size_t i = 0; i < fontlib::kPaletteBytes; i += 3) {
    colours.emplace(file.bytes[i], file.bytes[i + 1], file.bytes[i + 2]);
  }
  for (std::size_t i = 0; i < fontlib::kPaletteBytes; ++i) {
    largest = std::max(largest, int{file.bytes[i]});
    // Counts components, not colours: one entry of 64 64 64 adds three.
    if (file.bytes[i] > 63) ++over;
  }
  out << colours.size() << " distinct colours; colour 0 is " << int{file.bytes[0]} << " "
      << int{file.bytes[1]} << " " << int{file.bytes[2]} << "\n";
  if (over == 0) {
    out << "every component is within 0..63, the DAC's range\n";
  } else {
    out << over << (over == 1 ? " component is" : " components are") << " over 63 (the largest "
        << largest
        << "): the DAC takes 0..63, so this may be an 8-bit palette "
           "('scrollkit palette convert' turns one into a 6-bit palette)\n";
  }
  return std::nullopt;
}

}  // namespace scrollkit
