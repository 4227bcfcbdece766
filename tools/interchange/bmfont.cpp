// SPDX-License-Identifier: MIT
#include "tools/interchange/bmfont.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

#include "tools/interchange/format_error.h"
#include "tools/interchange/text_lines.h"
#include "tools/interchange/xml_reader.h"

namespace interchange {

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Converts BMFont descriptors between one in-memory BmFont and three encodings: text, XML and
// binary. The text and XML readers reduce their input to a tag with key/value pairs and pass these
// to a shared builder, which applies defaults and range checks. The binary reader decodes fixed
// layouts straight into the font. ReadBmFont chooses among the three by the leading bytes. The
// writers start from a BmFont, and the text and XML ones share one list of character fields so
// that their keys and order agree.
[[noreturn]] void FailAt(const std::string& where, const std::string& what) {
  throw FormatError(where + ": " + what);
}

// Typed lookups over the pairs of one tag. The pairs are held by reference, so an instance must
// not outlive them; Builder::Add makes one on its stack for the length of the call. where_ and
// tag_ serve the error messages.
class Values {
 public:
  Values(const Pairs& pairs, std::string where, std::string tag)
      : pairs_(pairs), where_(std::move(where)), tag_(std::move(tag)) {}

  // Walks the whole list instead of stopping at the first match, so size=12 size=14 yields 14. A
  // null result means the key is absent, which lets callers tell a missing field from an empty
  // one. The pointer leads into pairs_.
  const std::string* Find(std::string_view key) const {
    const std::string* found = nullptr;
    for (const auto& [k, v] : pairs_) {
      if (k == key) found = &v;  // the last one counts, as in the readers of other tools
    }
    return found;
  }

  std::string Text(std::string_view key, std::string fallback = "") const {
    const std::string* value = Find(key);
    return value ? *value : fallback;
  }

  // Passing nullopt as the fallback makes the key required. The fallback covers a missing key and
  // nothing else: a key that is present with a value that does not parse is still an error.
  int Int(std::string_view key, std::optional<int> fallback) const {
    const std::string* value = Find(key);
    if (!value) {
      if (fallback) return *fallback;
      FailAt(where_, tag_ + " has no " + std::string(key) + "=");
    }
    return Number(key, *value);
  }

  // There is no fallback: a character code must be given. The upper bound is the last Unicode code
  // point, so 1114111 passes and 1114112 is refused. Accepted codes therefore fit the 32-bit
  // fields of the binary form.
  long long Id(std::string_view key) const {
    const std::string* value = Find(key);
    if (!value) FailAt(where_, tag_ + " has no " + std::string(key) + "=");
    const std::optional<long long> number = ParseInteger(*value);
    if (!number || *number < 0 || *number > 0x10FFFF)
      FailAt(where_, std::string(key) + "=" + Quoted(*value) + " is not a character code");
    return *number;
  }

  template <std::size_t N>
  std::array<int, N> List(std::string_view key) const {
    // Value-initialised, so a missing key yields N zeros rather than an error.
    std::array<int, N> out{};
    const std::string* value = Find(key);
    if (!value) return out;
    std::string_view rest = *value;
    for (std::size_t i = 0; i < N; ++i) {
      const std::size_t comma = rest.find(',');
      const std::string_view part = rest.substr(0, comma);
      // A comma has to follow each part except the last, and none may follow the last. With N = 2,
      // "1,2" passes, "1" fails at i = 0 because no comma is found, and "1,2,3" fails at i = 1
      // because one is.
      if ((i + 1 < N) == (comma == std::string_view::npos))
        FailAt(where_, std::string(key) + "=" + Quoted(*value) + " needs " + std::to_string(N) +
                           " numbers separated by commas");
      out[i] = Number(key, Trim(part));
      rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    return out;
  }

 private:
  int Number(std::string_view key, std::string_view value) const {
    const std::optional<long long> number = ParseInteger(value);
    // The range test runs on the long long, before the cast, so a value too large for int is
    // reported instead of being cut down by the conversion.
    if (!number || *number < INT_MIN || *number > INT_MAX)
      FailAt(where_, std::string(key) + "=" + Quoted(value) + " is not a whole number");
    return static_cast<int>(*number);
  }

  const Pairs& pairs_;
  std::string where_;
  std::string tag_;
};

// Gathers tags in whatever order they arrive. A second info or common tag replaces the first, a
// repeated page id is refused, and characters and kerning pairs accumulate. Whether the two
// required tags were seen is settled in Finish, once the input has ended.
struct Builder {
  BmFont font;
  bool has_info = false;
  bool has_common = false;

  void Add(const std::string& tag, const Pairs& pairs, const std::string& where) {
    const Values v(pairs, where, tag);
    if (tag == "info") {
      has_info = true;
      BmInfo& info = font.info;
      info.face = v.Text("face");
      info.size = v.Int("size", 0);
      info.bold = v.Int("bold", 0);
      info.italic = v.Int("italic", 0);
      info.charset = v.Text("charset");
      info.unicode = v.Int("unicode", 0);
      info.stretch_h = v.Int("stretchH", 100);
      info.smooth = v.Int("smooth", 0);
      info.aa = v.Int("aa", 1);
      info.padding = v.List<4>("padding");
      info.spacing = v.List<2>("spacing");
      info.outline = v.Int("outline", 0);
    } else if (tag == "common") {
      has_common = true;
      BmCommon& common = font.common;
      // lineHeight and base have no usable default, so leaving either out is an error; the other
      // common fields fall back to a value.
      common.line_height = v.Int("lineHeight", std::nullopt);
      common.base = v.Int("base", std::nullopt);
      common.scale_w = v.Int("scaleW", 0);
      common.scale_h = v.Int("scaleH", 0);
      common.pages = v.Int("pages", 1);
      common.packed = v.Int("packed", 0);
      common.alpha_chnl = v.Int("alphaChnl", kChannelGlyph);
      common.red_chnl = v.Int("redChnl", kChannelGlyph);
      common.green_chnl = v.Int("greenChnl", kChannelGlyph);
      common.blue_chnl = v.Int("blueChnl", kChannelGlyph);
      if (common.line_height < 0 || common.pages < 0)
        FailAt(where, "lineHeight and pages cannot be negative");
    } else if (tag == "page") {
      const int id = v.Int("id", std::nullopt);
      const std::string* file = v.Find("file");
      if (!file || file->empty()) FailAt(where, "page has no file=");
      // Page ids stay within one byte, which is the width of the page field in a binary character
      // record.
      if (id < 0 || id > 255) FailAt(where, "page id=" + std::to_string(id) + " is not 0..255");
      // font.pages is keyed by id, so without this test the assignment below would silently
      // replace the earlier file name.
      if (font.pages.count(id) != 0)
        FailAt(where, "page id=" + std::to_string(id) + " given twice");
      font.pages[id] = *file;
    } else if (tag == "char") {
      BmChar c;
      c.id = v.Id("id");
      c.x = v.Int("x", std::nullopt);
      c.y = v.Int("y", std::nullopt);
      c.width = v.Int("width", std::nullopt);
      c.height = v.Int("height", std::nullopt);
      c.xoffset = v.Int("xoffset", 0);
      c.yoffset = v.Int("yoffset", 0);
      c.xadvance = v.Int("xadvance", std::nullopt);
      c.page = v.Int("page", 0);
      c.chnl = v.Int("chnl", kAllChannels);
      // Keeps the source position with the character, a line number here and a byte offset in the
      // binary reader, so it stays available after parsing.
      c.where = where;
      // Positions and sizes cannot be negative, while xoffset, yoffset and xadvance may be. The
      // binary reader draws the same line by using U16 for the first group and S16 for the second.
      if (c.width < 0 || c.height < 0 || c.x < 0 || c.y < 0)
        FailAt(where, "char id=" + std::to_string(c.id) + " has a negative x, y, width or height");
      CountItem(where);
      font.chars.push_back(std::move(c));
    } else if (tag == "kerning") {
      CountItem(where);
      // A braced list is evaluated from left to right, so when both codes are missing the message
      // names first=.
      font.kernings.push_back({v.Id("first"), v.Id("second"), v.Int("amount", 0)});
    }
    // "chars count=", "kernings count=" and tags of other tools carry nothing needed here.
  }

  // Characters and kerning pairs share one budget. The callers run this before they append, so the
  // item that brings the total to kMaxBmItems is still accepted and the one after it is refused.
  void CountItem(const std::string& where) const {
    if (font.chars.size() + font.kernings.size() >= kMaxBmItems)
      FailAt(where, "more than " + std::to_string(kMaxBmItems) +
                        " characters and kerning pairs: more than a descriptor may hold");
  }

  // Moves the font out, so the builder is spent after a successful call. where_end is the position
  // quoted when a required tag never appeared, as there is no offending line to point at.
  BmFont Finish(const std::string& where_end) {
    if (!has_info) FailAt(where_end, "no info line: not a BMFont descriptor");
    if (!has_common) FailAt(where_end, "no common line with lineHeight and base");
    return std::move(font);
  }
};

// Reads "key=value" pairs; a value is quoted ("Arial Black") or runs to the
// next space, and words without '=' after it still belong to it, since some
// tools leave names with spaces unquoted (face=Arial Black size=32).
Pairs TextPairs(std::string_view line, std::size_t number) {
  Pairs pairs;
  std::size_t at = 0;
  const auto skip_space = [&] {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  };
  const auto word_end = [&](std::size_t from) {
    while (from < line.size() && line[from] != ' ' && line[from] != '\t') ++from;
    return from;
  };
  while (true) {
    skip_space();
    if (at >= line.size()) break;
    const std::size_t end = word_end(at);
    // The '=' has to lie inside the current word and after at least one key character. In "bold
    // italic=1" the first '=' is past the end of "bold", so bold is refused; "=5" is refused
    // because its key would be empty.
    const std::size_t equals = line.find('=', at);
    if (equals == std::string_view::npos || equals >= end || equals == at)
      FailAtLine(number, Quoted(line.substr(at, end - at)) + " is not key=value");
    std::string key(line.substr(at, equals - at));
    at = equals + 1;
    std::string value;
    if (at < line.size() && line[at] == '"') {
      // The next quote character closes the value, with no escape recognised, which matches what
      // Quote writes. Spaces and '=' inside the quotes are plain text.
      const std::size_t close = line.find('"', at + 1);
      if (close == std::string_view::npos) FailAtLine(number, key + "= has an unclosed quote");
      value = std::string(line.substr(at + 1, close - at - 1));
      at = close + 1;
      // A blank or the end of the line must follow the closing quote. Without this test
      // face="Arial"size=32 would be read as two fields.
      if (at < line.size() && line[at] != ' ' && line[at] != '\t')
        FailAtLine(number, key + "= has text right after its closing quote");
    } else {
      std::size_t value_end = word_end(at);
      value = std::string(line.substr(at, value_end - at));
      at = value_end;
      // Extends an unquoted value word by word until a word contains '='. For face=Arial Black
      // size=32, value starts as "Arial", grows to "Arial Black" and stops at size=32. The cursor
      // at is left before that word, so the outer loop reads it as the next pair. A run of blanks
      // between words becomes one space.
      for (;;) {
        std::size_t next = at;
        while (next < line.size() && (line[next] == ' ' || line[next] == '\t')) ++next;
        if (next >= line.size()) break;
        const std::size_t next_end = word_end(next);
        if (line.substr(next, next_end - next).find('=') != std::string_view::npos) break;
        value += ' ';  // appended, not " " + string: GCC 12 -O3 reports a false overlap
        value += line.substr(next, next_end - next);
        at = next_end;
      }
    }
    // Tested before the append, so a line yields at most kMaxBmFields pairs. That also bounds the
    // linear scans in Values::Find.
    if (pairs.size() == kMaxBmFields)
      FailAtLine(number, "more than " + std::to_string(kMaxBmFields) + " key=value fields");
    pairs.emplace_back(std::move(key), std::move(value));
  }
  return pairs;
}

// Binary form: little-endian fields inside numbered blocks.
class BinaryReader {
 public:
  explicit BinaryReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // After the 4-byte signature and version come blocks made of a type byte, a 32-bit size and that
  // many payload bytes. They are accepted in any order, so the required ones are tracked with
  // flags and checked after the loop.
  BmFont Read() {
    if (bytes_.size() < 4 || bytes_[0] != 'B' || bytes_[1] != 'M' || bytes_[2] != 'F')
      FailAtOffset(0, "a binary BMFont starts with \"BMF\"");
    if (bytes_[3] != 3)
      FailAtOffset(3, "binary BMFont version " + std::to_string(bytes_[3]) + " (reads version 3)");
    std::size_t at = 4;
    // Serves as the holder of the font here. The tag handling in Builder::Add is not used, so this
    // class makes its own range and count checks.
    Builder builder;
    bool has_info = false;
    bool has_common = false;
    while (at < bytes_.size()) {
      // One type byte plus four size bytes. Passing this test is what makes the reads of
      // bytes_[at] and U32(at + 1) valid.
      if (bytes_.size() - at < 5) FailAtOffset(at, "a block header is cut short");
      const std::uint8_t type = bytes_[at];
      const std::size_t size = U32(at + 1);
      const std::size_t start = at + 5;
      // Compared by subtraction, because start + size could wrap where size_t has 32 bits; the
      // header test above ensures that start is not past the end. The block readers rely on this
      // check, as they index the payload without testing against the file size.
      if (size > bytes_.size() - start)
        FailAtOffset(at, "block " + std::to_string(type) + " of " + std::to_string(size) +
                             " bytes runs past the end of the file");
      switch (type) {
        case 1:
          Info(builder.font.info, start, size);
          has_info = true;
          break;
        case 2:
          Common(builder.font.common, start, size);
          has_common = true;
          break;
        case 3:
          Pages(builder.font, start, size);
          break;
        case 4:
          Chars(builder.font, start, size);
          break;
        case 5:
          // A pair is two 32-bit codes and a signed 16-bit amount: 4 + 4 + 2 = 10 bytes. An empty
          // block passes and adds nothing.
          if (size % 10 != 0)
            FailAtOffset(at, "kerning block of " + std::to_string(size) +
                                 " bytes is no whole number of 10-byte pairs");
          for (std::size_t k = start; k < start + size; k += 10) {
            CountItem(builder.font, k);
            builder.font.kernings.push_back({Code(k), Code(k + 4), S16(k + 8)});
          }
          break;
        // Stricter than the text form, where Builder::Add ignores a tag it does not know.
        default:
          FailAtOffset(at, "unknown block type " + std::to_string(type));
      }
      // Moves by the declared size, not by what the block reader consumed, so extra bytes at the
      // end of an info or common block are skipped.
      at = start + size;
    }
    if (!has_info) FailAtOffset(at, "no info block");
    if (!has_common) FailAtOffset(at, "no common block");
    return std::move(builder.font);
  }

 private:
  // Does no bounds check; the caller must have made sure that four bytes exist at this offset. The
  // bytes are widened to uint32_t before shifting, so a high top byte cannot shift into the sign
  // bit of an int. The bytes 10 02 00 00 (hex) give 0x210, which is 528.
  std::uint32_t U32(std::size_t at) const {
    return std::uint32_t{bytes_[at]} | std::uint32_t{bytes_[at + 1]} << 8 |
           std::uint32_t{bytes_[at + 2]} << 16 | std::uint32_t{bytes_[at + 3]} << 24;
  }
  int U16(std::size_t at) const { return bytes_[at] | bytes_[at + 1] << 8; }
  // A character code: Unicode's range, as in the text and XML forms.
  long long Code(std::size_t at) const {
    const std::uint32_t code = U32(at);
    if (code > 0x10FFFF)
      FailAtOffset(at, "character code " + std::to_string(code) + " is beyond Unicode");
    return code;
  }
  // Reads the same 16 bits as two's complement: the bytes FE FF are 65534 through U16 and -2 here.
  int S16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }

  // A NUL-terminated string inside [at, end).
  std::string String(std::size_t at, std::size_t end, std::size_t& next) const {
    for (std::size_t i = at; i < end; ++i) {
      if (bytes_[i] == 0) {
        // next lands one past the NUL, where Pages starts the following name. Since the scan ends
        // at the end of the block, a name cannot run on into the next block.
        next = i + 1;
        return std::string(reinterpret_cast<const char*>(bytes_.data() + at), i - at);
      }
    }
    FailAtOffset(at, "a name without its closing NUL byte");
  }

  void Info(BmInfo& info, std::size_t at, std::size_t size) const {
    // Fourteen bytes of fixed fields plus at least the NUL of an empty face name.
    if (size < 15) FailAtOffset(at, "info block of " + std::to_string(size) + " bytes, needs 15");
    info.size = S16(at);
    const std::uint8_t bits = bytes_[at + 2];
    info.smooth = bits & 1;
    info.unicode = (bits >> 1) & 1;
    info.italic = (bits >> 2) & 1;
    info.bold = (bits >> 3) & 1;
    // The binary form stores a number while BmInfo holds a string, so the byte is kept as decimal
    // text. WriteBmFontBinary parses it back into a number.
    info.charset = std::to_string(bytes_[at + 3]);
    info.stretch_h = U16(at + 4);
    info.aa = bytes_[at + 6];
    for (std::size_t i = 0; i < 4; ++i) info.padding[i] = bytes_[at + 7 + i];
    info.spacing = {bytes_[at + 11], bytes_[at + 12]};
    info.outline = bytes_[at + 13];
    std::size_t next = 0;
    info.face = String(at + 14, at + size, next);
  }

  void Common(BmCommon& common, std::size_t at, std::size_t size) const {
    // Five 16-bit fields, one flag byte and four channel bytes: 10 + 1 + 4 = 15.
    if (size < 15) FailAtOffset(at, "common block of " + std::to_string(size) + " bytes, needs 15");
    common.line_height = U16(at);
    common.base = U16(at + 2);
    common.scale_w = U16(at + 4);
    common.scale_h = U16(at + 6);
    common.pages = U16(at + 8);
    common.packed = (bytes_[at + 10] >> 7) & 1;
    common.alpha_chnl = bytes_[at + 11];
    common.red_chnl = bytes_[at + 12];
    common.green_chnl = bytes_[at + 13];
    common.blue_chnl = bytes_[at + 14];
  }

  void Pages(BmFont& font, std::size_t at, std::size_t size) const {
    // The binary form stores no page ids; a name's position in the block is its id. The names
    // "a.png" and "b.png", each followed by a NUL, become pages 0 and 1.
    int id = 0;
    for (std::size_t next = at; next < at + size; ++id) {
      if (id > 255) FailAtOffset(next, "more than 256 pages");
      const std::size_t start = next;
      std::string file = String(start, at + size, next);
      if (file.empty()) FailAtOffset(start, "page " + std::to_string(id) + " has an empty name");
      font.pages[id] = std::move(file);
    }
  }

  static void CountItem(const BmFont& font, std::size_t at) {
    if (font.chars.size() + font.kernings.size() >= kMaxBmItems)
      FailAtOffset(at, "more than " + std::to_string(kMaxBmItems) +
                           " characters and kerning pairs: more than a descriptor may hold");
  }

  void Chars(BmFont& font, std::size_t at, std::size_t size) const {
    // A record is a 32-bit code, seven 16-bit fields and two single bytes: 4 + 14 + 2 = 20.
    if (size % 20 != 0)
      FailAtOffset(at, "chars block of " + std::to_string(size) +
                           " bytes is no whole number of 20-byte characters");
    for (std::size_t c = at; c < at + size; c += 20) {
      BmChar ch;
      ch.id = Code(c);
      ch.x = U16(c + 4);
      ch.y = U16(c + 6);
      ch.width = U16(c + 8);
      ch.height = U16(c + 10);
      ch.xoffset = S16(c + 12);
      ch.yoffset = S16(c + 14);
      ch.xadvance = S16(c + 16);
      ch.page = bytes_[c + 18];
      ch.chnl = bytes_[c + 19];
      ch.where = "offset " + std::to_string(c);
      CountItem(font, c);
      font.chars.push_back(std::move(ch));
    }
  }

  std::span<const std::uint8_t> bytes_;
};

std::string Quote(const std::string& text) {
  // BMFont text has no escapes: a quote inside a name cannot be written.
  std::string clean = text;
  // An apostrophe takes the place of the quote, so such a name does not read back unchanged: My
  // "A" Font is written as "My 'A' Font".
  std::replace(clean.begin(), clean.end(), '"', '\'');
  return "\"" + clean + "\"";
}

std::string Field(const char* key, long long value) {
  return std::string(key) + "=" + std::to_string(value);
}

// Columns for the eye; a field that fills its column still gets one space.
std::string Padded(std::string text, std::size_t width) {
  // With width 9, "id=65" has 5 characters and gets 4 blanks, while "id=100000" already has 9 and
  // gets 1. The comparison comes first because width - text.size() is unsigned and would wrap for
  // a longer text.
  text.append(text.size() < width ? width - text.size() : 1, ' ');
  return text;
}

// Calls put with the key, value and text column width of each character field in output order. A
// width of 0 marks the last field, which needs no padding after it. A field added here appears in
// both the text and the XML output.
template <typename Put>
void CharFields(const BmChar& c, Put put) {
  put("id", c.id, 9);
  put("x", c.x, 7);
  put("y", c.y, 7);
  put("width", c.width, 10);
  put("height", c.height, 11);
  put("xoffset", c.xoffset, 12);
  put("yoffset", c.yoffset, 12);
  put("xadvance", c.xadvance, 13);
  put("page", c.page, 8);
  put("chnl", c.chnl, 0);
}

// Writes the low byte first and keeps the low 16 bits. A negative value comes out in two's
// complement, so -2 becomes FE FF, which S16 reads back as -2.
void PutU16(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Splits the value into halves, low half first, so the four bytes come out in the order U32
// expects.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  PutU16(out, static_cast<int>(value & 0xFFFF));
  PutU16(out, static_cast<int>(value >> 16));
}

// The size field counts the payload alone, without the five header bytes, which is how
// BinaryReader::Read steps from block to block.
void PutBlock(std::vector<std::uint8_t>& out, std::uint8_t type,
              const std::vector<std::uint8_t>& block) {
  out.push_back(type);
  PutU32(out, static_cast<std::uint32_t>(block.size()));
  out.insert(out.end(), block.begin(), block.end());
}

}  // namespace

BmFont ReadBmFontText(std::string_view text) {
  Builder builder;
  LineReader lines(text);
  while (const std::optional<TextLine> next = lines.Next()) {
    const TextLine& line = *next;
    const std::string_view content = Trim(line.text);
    // Blank lines are dropped before the split, since fields[0] needs a line with at least one
    // word.
    if (content.empty()) continue;
    const std::vector<std::string_view> fields = SplitFields(content);
    const std::string tag(fields[0]);
    // Catches a line that lost its tag, such as "face=Arial size=32", whose first word would
    // otherwise be taken for an unknown tag and the line ignored.
    if (tag.find('=') != std::string::npos)
      FailAtLine(line.number,
                 "a line starts with its tag (info, common, page, char, ...), not " + Quoted(tag));
    // content is trimmed, so the tag sits at its very start and cutting off its length leaves just
    // the key=value part.
    const std::string_view rest = content.substr(fields[0].size());
    builder.Add(tag, TextPairs(rest, line.number), "line " + std::to_string(line.number));
  }
  return builder.Finish("line " + std::to_string(lines.last_number()));
}

BmFont ReadBmFontXml(std::string_view text) {
  const XmlElement root = ParseXml(text);
  if (root.name != "font")
    throw FormatError("line " + std::to_string(root.line) + ": the root element is <" + root.name +
                      ">, not <font>");
  Builder builder;
  // Maps an element onto the shape of a text line: its name is the tag and its attributes are the
  // pairs. Both forms thus get the same defaults and checks.
  const auto add = [&](const XmlElement& element) {
    builder.Add(element.name, element.attributes, "line " + std::to_string(element.line));
  };
  // info and common are taken directly below the root; pages, characters and kerning pairs are
  // taken from inside their wrapper elements. Other children of the root are ignored, and so are
  // the wrappers' own attributes, such as count.
  for (const XmlElement& child : root.children) {
    if (child.name == "info" || child.name == "common") {
      add(child);
    } else if (child.name == "pages" || child.name == "chars" || child.name == "kernings") {
      for (const XmlElement& item : child.children) add(item);
    }
  }
  return builder.Finish("line " + std::to_string(root.line));
}

BmFont ReadBmFontBinary(std::span<const std::uint8_t> bytes) {
  return BinaryReader(bytes).Read();
}

BmReadResult ReadBmFont(std::span<const std::uint8_t> bytes) {
  // The length is tested before the bytes are indexed, here and in the next two checks, so a very
  // short or empty file falls through to the messages at the end. The version byte is left to
  // BinaryReader, which can name an unsupported version.
  if (bytes.size() >= 3 && bytes[0] == 'B' && bytes[1] == 'M' && bytes[2] == 'F')
    return {ReadBmFontBinary(bytes), BmFormat::kBinary};
  if (bytes.size() >= 2 && bytes[0] == 0 && (bytes[1] == 1 || bytes[1] == 2 || bytes[1] == 3))
    throw FormatError(
        "a Windows bitmap font (.FNT version " + std::to_string(bytes[1]) +
        ".0), not an AngelCode BMFont descriptor; this reads BMFont text, XML and binary files");
  if (bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z')
    throw FormatError(
        "a Windows program or font resource (MZ), not an AngelCode BMFont descriptor; this reads "
        "BMFont text, XML and binary files");
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // head is used for detection alone: a UTF-8 byte order mark is stepped over and at most 4096
  // bytes are examined. The readers are given the whole text.
  std::string_view head = text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
  head = Trim(head.substr(0, std::min<std::size_t>(head.size(), 4096)));
  if (head.starts_with('<')) return {ReadBmFontXml(text), BmFormat::kXml};
  const std::vector<std::string_view> first = SplitFields(head.substr(0, head.find('\n')));
  // A descriptor may open with a tag other than info and still be recognised as text; Finish then
  // reports a missing info or common line, which says more than the general message below.
  if (LooksLikeText(bytes) && !first.empty() &&
      (first[0] == "info" || first[0] == "common" || first[0] == "page" || first[0] == "chars"))
    return {ReadBmFontText(text), BmFormat::kText};
  if (bytes.empty()) throw FormatError("the file is empty");
  throw FormatError(
      "not a BMFont descriptor: expected a text file starting with \"info\", an XML file with "
      "<font>, or a binary file starting with \"BMF\"");
}

// Writes out all the info, common and character fields, including those that equal a default, so
// reading the result does not depend on the fallbacks in Builder::Add.
std::string WriteBmFontText(const BmFont& font) {
  const BmInfo& i = font.info;
  const BmCommon& c = font.common;
  std::string out = "info face=" + Quote(i.face) + " " + Field("size", i.size) + " " +
                    Field("bold", i.bold) + " " + Field("italic", i.italic) +
                    " charset=" + Quote(i.charset) + " " + Field("unicode", i.unicode) + " " +
                    Field("stretchH", i.stretch_h) + " " + Field("smooth", i.smooth) + " " +
                    Field("aa", i.aa) + " padding=" + std::to_string(i.padding[0]) + "," +
                    std::to_string(i.padding[1]) + "," + std::to_string(i.padding[2]) + "," +
                    std::to_string(i.padding[3]) + " spacing=" + std::to_string(i.spacing[0]) +
                    "," + std::to_string(i.spacing[1]) + " " + Field("outline", i.outline) + "\n";
  out += "common " + Field("lineHeight", c.line_height) + " " + Field("base", c.base) + " " +
         Field("scaleW", c.scale_w) + " " + Field("scaleH", c.scale_h) + " " +
         Field("pages", c.pages) + " " + Field("packed", c.packed) + " " +
         Field("alphaChnl", c.alpha_chnl) + " " + Field("redChnl", c.red_chnl) + " " +
         Field("greenChnl", c.green_chnl) + " " + Field("blueChnl", c.blue_chnl) + "\n";
  for (const auto& [id, file] : font.pages)
    out += "page " + Field("id", id) + " file=" + Quote(file) + "\n";
  // The count comes from the vector itself. This line is written even for a font without
  // characters, whereas the kernings section below is left out when it is empty.
  out += "chars " + Field("count", static_cast<long long>(font.chars.size())) + "\n";
  for (const BmChar& ch : font.chars) {
    std::string line = "char ";
    CharFields(ch, [&](const char* key, long long value, std::size_t width) {
      line += width == 0 ? Field(key, value) : Padded(Field(key, value), width);
    });
    out += line + "\n";
  }
  if (!font.kernings.empty()) {
    out += "kernings " + Field("count", static_cast<long long>(font.kernings.size())) + "\n";
    for (const BmKerning& k : font.kernings)
      out += "kerning " + Padded(Field("first", k.first), 12) +
             Padded(Field("second", k.second), 13) + Field("amount", k.amount) + "\n";
  }
  return out;
}

std::string WriteBmFontXml(const BmFont& font) {
  const BmInfo& i = font.info;
  const BmCommon& c = font.common;
  const auto attr = [](const char* key, long long value) {
    return std::string(key) + "=\"" + std::to_string(value) + "\"";
  };
  // Strings go through XmlEscape because a name may contain markup characters; the numbers written
  // by attr cannot.
  const auto text = [](const char* key, const std::string& value) {
    return std::string(key) + "=\"" + XmlEscape(value) + "\"";
  };
  std::string out = "<?xml version=\"1.0\"?>\n<font>\n";
  out += "  <info " + text("face", i.face) + " " + attr("size", i.size) + " " +
         attr("bold", i.bold) + " " + attr("italic", i.italic) + " " + text("charset", i.charset) +
         " " + attr("unicode", i.unicode) + " " + attr("stretchH", i.stretch_h) + " " +
         attr("smooth", i.smooth) + " " + attr("aa", i.aa) + " padding=\"" +
         std::to_string(i.padding[0]) + "," + std::to_string(i.padding[1]) + "," +
         std::to_string(i.padding[2]) + "," + std::to_string(i.padding[3]) + "\" spacing=\"" +
         std::to_string(i.spacing[0]) + "," + std::to_string(i.spacing[1]) + "\" " +
         attr("outline", i.outline) + "/>\n";
  out += "  <common " + attr("lineHeight", c.line_height) + " " + attr("base", c.base) + " " +
         attr("scaleW", c.scale_w) + " " + attr("scaleH", c.scale_h) + " " +
         attr("pages", c.pages) + " " + attr("packed", c.packed) + " " +
         attr("alphaChnl", c.alpha_chnl) + " " + attr("redChnl", c.red_chnl) + " " +
         attr("greenChnl", c.green_chnl) + " " + attr("blueChnl", c.blue_chnl) + "/>\n";
  out += "  <pages>\n";
  for (const auto& [id, file] : font.pages)
    out += "    <page " + attr("id", id) + " " + text("file", file) + " />\n";
  out += "  </pages>\n  <chars " + attr("count", static_cast<long long>(font.chars.size())) + ">\n";
  for (const BmChar& ch : font.chars) {
    std::string line = "    <char";
    // The column width is left unnamed because attributes are separated by a single space here;
    // alignment belongs to the text form.
    CharFields(
        ch, [&](const char* key, long long value, std::size_t) { line += " " + attr(key, value); });
    out += line + " />\n";
  }
  out += "  </chars>\n";
  if (!font.kernings.empty()) {
    out += "  <kernings " + attr("count", static_cast<long long>(font.kernings.size())) + ">\n";
    for (const BmKerning& k : font.kernings)
      out += "    <kerning " + attr("first", k.first) + " " + attr("second", k.second) + " " +
             attr("amount", k.amount) + " />\n";
    out += "  </kernings>\n";
  }
  return out + "</font>\n";
}

// Each block is assembled in a buffer of its own, since PutBlock has to write the size ahead of
// the content. The order of the pushes is the layout: it must match the offsets that BinaryReader
// reads.
std::vector<std::uint8_t> WriteBmFontBinary(const BmFont& font) {
  std::vector<std::uint8_t> out = {'B', 'M', 'F', 3};
  const BmInfo& i = font.info;
  std::vector<std::uint8_t> info;
  PutU16(info, i.size);
  info.push_back(static_cast<std::uint8_t>((i.smooth & 1) | (i.unicode & 1) << 1 |
                                           (i.italic & 1) << 2 | (i.bold & 1) << 3));
  // charset is free text in the other two forms. One that does not parse as an integer is written
  // as 0.
  const std::optional<long long> charset = ParseInteger(i.charset);
  info.push_back(static_cast<std::uint8_t>(charset.value_or(0) & 0xFF));
  PutU16(info, i.stretch_h);
  info.push_back(static_cast<std::uint8_t>(i.aa));
  for (const int p : i.padding) info.push_back(static_cast<std::uint8_t>(p));
  for (const int s : i.spacing) info.push_back(static_cast<std::uint8_t>(s));
  info.push_back(static_cast<std::uint8_t>(i.outline));
  info.insert(info.end(), i.face.begin(), i.face.end());
  // Ends the face name for BinaryReader::String. With an empty face the block is 14 + 1 = 15 bytes
  // long, just the minimum that Info accepts.
  info.push_back(0);
  PutBlock(out, 1, info);
  const BmCommon& c = font.common;
  std::vector<std::uint8_t> common;
  // These five take bytes 0 to 9 of the block, which puts the packed flag at offset 10 and the
  // channels at 11 to 14, where Common looks for them.
  for (const int v : {c.line_height, c.base, c.scale_w, c.scale_h, c.pages}) PutU16(common, v);
  common.push_back(static_cast<std::uint8_t>(c.packed ? 0x80 : 0));
  for (const int v : {c.alpha_chnl, c.red_chnl, c.green_chnl, c.blue_chnl})
    common.push_back(static_cast<std::uint8_t>(v));
  PutBlock(out, 2, common);
  std::vector<std::uint8_t> pages;
  for (const auto& [id, file] : font.pages) {
    pages.insert(pages.end(), file.begin(), file.end());
    pages.push_back(0);
  }
  PutBlock(out, 3, pages);
  std::vector<std::uint8_t> chars;
  for (const BmChar& ch : font.chars) {
    PutU32(chars, static_cast<std::uint32_t>(ch.id));
    // Signed and unsigned fields are stored through the same call; the choice of U16 or S16 in
    // BinaryReader::Chars gives the bits their sign. The seven values fill offsets 4 to 17 of the
    // record.
    for (const int v : {ch.x, ch.y, ch.width, ch.height, ch.xoffset, ch.yoffset, ch.xadvance})
      PutU16(chars, v);
    chars.push_back(static_cast<std::uint8_t>(ch.page));
    chars.push_back(static_cast<std::uint8_t>(ch.chnl));
  }
  PutBlock(out, 4, chars);
  if (!font.kernings.empty()) {
    std::vector<std::uint8_t> kernings;
    for (const BmKerning& k : font.kernings) {
      PutU32(kernings, static_cast<std::uint32_t>(k.first));
      PutU32(kernings, static_cast<std::uint32_t>(k.second));
      PutU16(kernings, k.amount);
    }
    PutBlock(out, 5, kernings);
  }
  return out;
}

}  // namespace interchange
