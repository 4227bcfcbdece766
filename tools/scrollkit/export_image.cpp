// SPDX-License-Identifier: MIT
#include "tools/scrollkit/export_image.h"

#include <algorithm>
#include <array>
#include <optional>

#include "tools/fontlib/font_file.h"
#include "tools/shared/failure.h"
#include "vpc/base/exit_status.h"

namespace scrollkit {

namespace {

// Offsets of the header's fields in the file (the header starts at 3,
// after the jump to the player's code).
constexpr std::size_t kMarkAt = 3;
constexpr std::array<std::uint8_t, 4> kMark{'S', 'K', 'X', 'P'};
constexpr std::size_t kLayoutAt = 7;
constexpr std::uint8_t kLayout = 1;
constexpr std::size_t kOwnTextAt = 9;
constexpr std::size_t kOwnLengthAt = 11;
constexpr std::size_t kWorkAt = 13;
constexpr std::size_t kStackAt = 15;
constexpr std::size_t kTextLengthAt = 17;
constexpr std::size_t kWorkStartAt = 19;
constexpr std::size_t kNameAt = 21;
constexpr std::size_t kNameBytes = 12;
constexpr std::size_t kHeaderEnd = kNameAt + kNameBytes;

constexpr std::size_t kLoadAddress = 0x100;
constexpr std::size_t kGlyphEntry = 4;  // pixels' address, width, height
constexpr std::size_t kTableAt = fontlib::kPaletteBytes;
constexpr std::size_t kTextAt = kTableAt + 256 * kGlyphEntry;

std::size_t Word(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::size_t{bytes[at]} | std::size_t{bytes[at + 1]} << 8;
}

void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
}

struct Glyph {
  std::uint8_t width = 0;
  std::uint8_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// The font table as LoadFont leaves it: the last record of each code
// 32..93, and in the scrolling demos' form a blank space the size of "A"
// when the font has no space.
std::array<std::optional<Glyph>, 256> LoadGlyphs(const ExportInput& input) {
  const fontlib::FontReadResult read = fontlib::ReadFont(input.font);
  std::array<std::optional<Glyph>, 256> glyphs;
  const auto loaded = fontlib::LoadedGlyphs(read.font);
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    if (loaded[i] == nullptr) continue;
    glyphs[fontlib::kFirstCode + i] = Glyph{loaded[i]->width, loaded[i]->height, loaded[i]->pixels};
  }
  if (input.blank_space && !glyphs[' ']) {
    const std::optional<Glyph>& letter_a = glyphs['A'];
    Glyph space;
    if (letter_a) {
      space.width = letter_a->width;
      space.height = letter_a->height;
    }
    space.pixels.assign(std::size_t{space.width} * space.height, 0);
    glyphs[' '] = std::move(space);
  }
  return glyphs;
}

}  // namespace

PlayerTemplate ReadPlayerTemplate(std::vector<std::uint8_t> bytes, const std::string& file) {
  const auto damaged = [&](const std::string& why) {
    return tools::Failure(file + " is no player template of this scrollkit (" + why +
                              "): rebuild or reinstall the pack",
                          vpc::exit_status::kBadData);
  };
  if (bytes.size() < kHeaderEnd) throw damaged("it is too short");
  if (!std::equal(kMark.begin(), kMark.end(), bytes.begin() + kMarkAt)) {
    throw damaged("its mark is missing");
  }
  if (bytes[kLayoutAt] != kLayout) throw damaged("its layout is another");
  PlayerTemplate player;
  const std::size_t own_at = Word(bytes, kOwnTextAt);
  const std::size_t own_length = Word(bytes, kOwnLengthAt);
  if (own_at + own_length > bytes.size()) throw damaged("its own text lies outside it");
  player.own_text.assign(bytes.begin() + static_cast<std::ptrdiff_t>(own_at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(own_at + own_length));
  player.work_bytes = Word(bytes, kWorkAt);
  player.stack_bytes = Word(bytes, kStackAt);
  const auto name = bytes.begin() + kNameAt;
  player.effect.assign(name, std::find(name, name + kNameBytes, std::uint8_t{0}));
  player.bytes = std::move(bytes);
  return player;
}

ExportImage MakeExportImage(const PlayerTemplate& player, const ExportInput& input) {
  const std::array<std::optional<Glyph>, 256> glyphs = LoadGlyphs(input);
  std::vector<std::uint8_t> data(kTextAt, 0);
  std::copy_n(input.palette.begin(), fontlib::kPaletteBytes, data.begin());
  data.insert(data.end(), input.text.begin(), input.text.end());
  const std::size_t data_address = kLoadAddress + player.bytes.size();
  std::array<bool, 256> used{};
  for (const char ch : input.text) used[static_cast<std::uint8_t>(ch)] = true;
  for (std::size_t code = 0; code < glyphs.size(); ++code) {
    if (!glyphs[code] || !used[code]) continue;
    // A glyph's address is never 0, so 0 can say "no glyph" (the load
    // address is 256); the table keeps only what fits a segment.
    const std::size_t address = std::min<std::size_t>(data_address + data.size(), 0xFFFF);
    PutWord(data, kTableAt + code * kGlyphEntry, address);
    data[kTableAt + code * kGlyphEntry + 2] = glyphs[code]->width;
    data[kTableAt + code * kGlyphEntry + 3] = glyphs[code]->height;
    data.insert(data.end(), glyphs[code]->pixels.begin(), glyphs[code]->pixels.end());
  }
  ExportImage image;
  image.bytes = player.bytes;
  image.bytes.insert(image.bytes.end(), data.begin(), data.end());
  // The work memory starts on a paragraph: its segment is CS + WorkStart / 16.
  image.bytes.resize((image.bytes.size() + 15) / 16 * 16, 0);
  image.memory = image.bytes.size() + player.work_bytes + player.stack_bytes;
  PutWord(image.bytes, kTextLengthAt, std::min<std::size_t>(input.text.size(), 0xFFFF));
  PutWord(image.bytes, kWorkStartAt,
          std::min<std::size_t>(kLoadAddress + image.bytes.size(), 0xFFFF));
  return image;
}

std::vector<std::uint8_t> ExeFile(const PlayerTemplate& player, const ExportImage& image) {
  constexpr std::size_t kHeaderBytes = 32;
  const std::size_t size = kHeaderBytes + image.bytes.size();
  const std::size_t work = (player.work_bytes + 15) / 16 * 16;
  const std::size_t stack = (player.stack_bytes + 15) / 16 * 16;
  std::vector<std::uint8_t> file(kHeaderBytes, 0);
  file[0] = 'M';
  file[1] = 'Z';
  PutWord(file, 2, size % 512);                         // bytes in the last page
  PutWord(file, 4, (size + 511) / 512);                 // pages
  PutWord(file, 6, 0);                                  // relocations
  PutWord(file, 8, kHeaderBytes / 16);                  // header paragraphs
  PutWord(file, 10, (work + stack) / 16);               // paragraphs needed after the image
  PutWord(file, 12, (work + stack) / 16);               // and no more
  PutWord(file, 14, (image.bytes.size() + work) / 16);  // SS, after the work memory
  PutWord(file, 16, stack);                             // SP
  PutWord(file, 20, kLoadAddress);                      // IP
  PutWord(file, 22, 0xFFF0);                            // CS: the PSP's segment
  PutWord(file, 24, 0x1C);                              // where relocations would be
  file.insert(file.end(), image.bytes.begin(), image.bytes.end());
  return file;
}

}  // namespace scrollkit
