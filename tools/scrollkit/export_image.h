// SPDX-License-Identifier: MIT
// A show as a DOS program: a player template (export/players/, assembled
// by the build) with the show's palette, font and text laid out after it.
// The bytes depend only on the template and the show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace scrollkit {

// A .COM is loaded at offset 256 of one 64 KiB segment: the file, the
// player's work memory and its stack share the 65,280 bytes above. An .EXE
// keeps the work memory and the stack in segments of their own, so only its
// code and data (the image) must fit the 65,280 bytes.
inline constexpr std::size_t kSegmentLimit = 65280;

// The header at offset 3 of every template (export/players/kit.inc).
struct PlayerTemplate {
  std::vector<std::uint8_t> bytes;
  std::string effect;           // the effect the player plays
  std::string own_text;         // the effect's own scroll text
  std::size_t work_bytes = 0;   // memory the player uses after the data
  std::size_t stack_bytes = 0;  // stack room it keeps below 64 KiB
};

// Checks and reads the header; throws tools::Failure naming `file` when
// the bytes are no template of this layout.
PlayerTemplate ReadPlayerTemplate(std::vector<std::uint8_t> bytes, const std::string& file);

struct ExportInput {
  std::span<const std::uint8_t> font;     // a .GLY image
  std::span<const std::uint8_t> palette;  // at least 768 bytes
  std::string text;                       // 1 byte or more
  bool blank_space = true;                // the scrolling demos' form of LoadFont
};

struct ExportImage {
  std::vector<std::uint8_t> bytes;  // code and data, a whole number of paragraphs
  std::size_t memory = 0;           // bytes + work + stack: what a .COM needs
};

// The program's image: the template with the data appended and its header
// filled. Only the glyphs of codes the text holds are kept (no other is
// ever drawn or measured). Its sizes may be over kSegmentLimit; the caller
// refuses it.
ExportImage MakeExportImage(const PlayerTemplate& player, const ExportInput& input);

// The image as an MZ .EXE: a 32-byte header without relocations whose CS
// and SS are relative to the program segment, so CS = DS = the PSP's
// segment as in a .COM, the work memory right after the image and the
// stack after the work memory.
std::vector<std::uint8_t> ExeFile(const PlayerTemplate& player, const ExportImage& image);

}  // namespace scrollkit
