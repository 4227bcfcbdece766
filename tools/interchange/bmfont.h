// SPDX-License-Identifier: MIT
// AngelCode BMFont descriptors in memory, read from any of their three
// forms (text, XML, binary version 3, told apart by their content) and
// written as text or XML. Keys other tools add are passed over; the keys
// this uses must be well formed, and every mistake names its line (text),
// line and column (XML) or byte offset (binary).
//
// Every form is read in time linear in its bytes, and what it holds is
// bounded: at most kMaxBmItems characters and kerning pairs together (a
// font of the whole Unicode BMP has 65,536 characters) and kMaxBmFields
// key=value fields on a line of the text form, so a descriptor takes at
// most a few times its size, and never more than about 100 MiB besides
// its own bytes (the XML form: xml_reader.h).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace interchange {

inline constexpr std::size_t kMaxBmItems = std::size_t{1} << 20;
inline constexpr std::size_t kMaxBmFields = 64;

struct BmInfo {
  std::string face;
  int size = 0;
  int bold = 0;
  int italic = 0;
  std::string charset;
  int unicode = 1;
  int stretch_h = 100;
  int smooth = 0;
  int aa = 1;
  std::array<int, 4> padding{};  // up, right, down, left
  std::array<int, 2> spacing{};  // horizontal, vertical gap between glyphs on a page
  int outline = 0;
};

// Channel contents (alphaChnl, redChnl, ...): what BMFont writes.
inline constexpr int kChannelGlyph = 0;
inline constexpr int kChannelOne = 4;
inline constexpr int kAllChannels = 15;

struct BmCommon {
  int line_height = 0;
  int base = 0;
  int scale_w = 0;
  int scale_h = 0;
  int pages = 0;
  int packed = 0;
  int alpha_chnl = kChannelGlyph;
  int red_chnl = kChannelGlyph;
  int green_chnl = kChannelGlyph;
  int blue_chnl = kChannelGlyph;
};

struct BmChar {
  long long id = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int xoffset = 0;
  int yoffset = 0;
  int xadvance = 0;
  int page = 0;
  int chnl = kAllChannels;
  std::string where;  // "line 7", "line 7, column 3", "offset 120": for messages
};

struct BmKerning {
  long long first = 0;
  long long second = 0;
  int amount = 0;
};

struct BmFont {
  BmInfo info;
  BmCommon common;
  std::map<int, std::string> pages;  // page id -> picture file, relative to the descriptor
  std::vector<BmChar> chars;         // in file order
  std::vector<BmKerning> kernings;
};

enum class BmFormat { kText, kXml, kBinary };

struct BmReadResult {
  BmFont font;
  BmFormat format = BmFormat::kText;
};

// Tells text, XML and binary apart and refuses the unrelated Windows .FNT
// font format by name; throws FormatError.
BmReadResult ReadBmFont(std::span<const std::uint8_t> bytes);
BmFont ReadBmFontText(std::string_view text);
BmFont ReadBmFontXml(std::string_view text);
BmFont ReadBmFontBinary(std::span<const std::uint8_t> bytes);

std::string WriteBmFontText(const BmFont& font);
std::string WriteBmFontXml(const BmFont& font);
std::vector<std::uint8_t> WriteBmFontBinary(const BmFont& font);

}  // namespace interchange
