// SPDX-License-Identifier: MIT
#include "tools/interchange/xml_reader.h"

#include <algorithm>

#include "tools/interchange/format_error.h"
#include "tools/interchange/text_lines.h"

namespace interchange {

namespace {

// Parses an XML document into a tree of elements and escapes text for writing attribute values.
// Reader is a recursive descent parser with one cursor, at_: ParseXml calls Document, which skips
// the prolog and calls Element for the root, and Element calls itself for each child. Each parsing
// step leaves the cursor just past what it read. Character data is skipped, so the tree carries
// names, attributes and children only. The first mistake ends the parse through Fail, which works
// out line and column from the cursor.
constexpr int kMaxDepth = 32;

// What one attribute or element holds besides its text.
constexpr std::size_t kAttributeCost = 2 * sizeof(std::string);
constexpr std::size_t kElementCost =
    sizeof(XmlElement) + sizeof(std::pair<std::string, std::string>);

// Any byte from 0x80 up is accepted, so UTF-8 names pass without being decoded. The cast matters
// where char is signed and such bytes would be negative.
bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Writes one to four bytes by the size of the code. U+20AC takes three: 0xE0 | 2, 0x80 | 2 and
// 0x80 | 0x2C give E2 82 AC. The caller keeps the code within 0x10FFFF, the most that the last
// branch is reached with.
void AppendUtf8(std::string& out, unsigned long code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  XmlElement Document() {
    if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;
    SkipSpaceAndComments();
    if (AtEnd() || Peek() != '<') Fail("the document has no element");
    XmlElement root = Element(0);
    SkipSpaceAndComments();
    if (!AtEnd()) Fail("text after the end of the root element");
    return root;
  }

 private:
  bool AtEnd() const { return at_ >= text_.size(); }
  // Does not check for the end: callers test AtEnd first.
  char Peek() const { return text_[at_]; }
  bool LookingAt(std::string_view s) const { return text_.substr(at_).starts_with(s); }

  [[noreturn]] void Fail(const std::string& what) {
    // Line() has to run before the column is computed, because it also brings line_start_ up to
    // date. Columns count bytes, from 1.
    const std::size_t line = Line();
    const std::size_t column = std::min(at_, text_.size()) - line_start_ + 1;
    throw FormatError("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                      what);
  }

  // The line of at_, counted on from where it was last asked: the reader
  // asks at places that only move forward, so the whole count is linear.
  std::size_t Line() {
    const std::size_t to = std::min(at_, text_.size());
    // Should the cursor lie before the text already counted, counting starts afresh, since
    // line_start_ could belong to a later line.
    if (to < counted_to_) {
      counted_to_ = 0;
      line_ = 1;
      line_start_ = 0;
    }
    for (; counted_to_ < to; ++counted_to_) {
      if (text_[counted_to_] == '\n') {
        ++line_;
        line_start_ = counted_to_ + 1;
      }
    }
    return line_;
  }

  // Counts what the document holds in memory, against kMaxXmlHeldBytes.
  void Hold(std::size_t bytes) {
    // A running total that is never reduced; callers add the cost before they store the item.
    held_ += bytes;
    if (held_ > kMaxXmlHeldBytes)
      Fail("the elements and attributes take more than the " +
           std::to_string(kMaxXmlHeldBytes >> 20) + " MiB an XML document may hold");
  }

  void SkipSpace() {
    while (!AtEnd() && IsSpace(Peek())) ++at_;
  }

  void SkipPast(std::string_view end, const char* what) {
    const std::size_t found = text_.find(end, at_);
    // The cursor has not moved yet, so the error points at where the unclosed part begins.
    if (found == std::string_view::npos) Fail(std::string("unclosed ") + what);
    at_ = found + end.size();
  }

  // Whitespace, comments and processing instructions between elements.
  void SkipSpaceAndComments() {
    for (;;) {
      SkipSpace();
      if (LookingAt("<!--")) {
        SkipPast("-->", "comment");
      } else if (LookingAt("<?")) {
        // This also takes the XML declaration at the top, whose encoding is not looked at.
        SkipPast("?>", "processing instruction");
      } else if (LookingAt("<!DOCTYPE") || LookingAt("<!doctype")) {
        Fail("document type declarations are not read");
      } else {
        return;
      }
    }
  }

  std::string Name() {
    if (AtEnd() || !IsNameStart(Peek())) Fail("a name was expected");
    const std::size_t start = at_;
    while (!AtEnd() && IsNameChar(Peek())) ++at_;
    return std::string(text_.substr(start, at_ - start));
  }

  std::string Reference() {
    // at_ is on '&'
    const std::size_t end = text_.find(';', at_);
    // The distance limit keeps a stray '&' from pairing with a distant ';'. The longest usual
    // forms fit easily: in "&#x10FFFF;" the ';' is 9 bytes on.
    if (end == std::string_view::npos || end - at_ > 12) Fail("an unfinished '&' reference");
    const std::string_view name = text_.substr(at_ + 1, end - at_ - 1);
    // One character each (assigning a one-letter literal makes GCC 12 -O3
    // report a false overlap).
    std::string out;
    if (name == "amp") {
      out = '&';
    } else if (name == "lt") {
      out = '<';
    } else if (name == "gt") {
      out = '>';
    } else if (name == "quot") {
      out = '"';
    } else if (name == "apos") {
      out = '\'';
    } else if (name.starts_with('#')) {
      // "#x41" and "#65" both give 65, the letter A.
      const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
      const std::string_view digits = name.substr(hex ? 2 : 1);
      unsigned long code = 0;
      if (digits.empty()) Fail("an empty character reference");
      for (const char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) Fail("character reference " + Quoted(name) + " is not a number");
        code = code * (hex ? 16u : 10u) + static_cast<unsigned long>(d);
        // Checked after each digit, so the code is at most 0x10FFFF before the next multiplication
        // and cannot overflow however many digits follow.
        if (code > 0x10FFFF) Fail("character reference beyond Unicode");
      }
      if (code == 0) Fail("character reference to NUL");
      AppendUtf8(out, code);
    } else {
      Fail("unknown entity " + Quoted(name));
    }
    // Moved only on success; until then the cursor stays on '&', where an error should point.
    at_ = end + 1;
    return out;
  }

  std::string AttributeValue() {
    if (AtEnd() || (Peek() != '"' && Peek() != '\''))
      Fail("an attribute value in quotes was expected");
    const char quote = Peek();
    ++at_;
    std::string value;
    for (;;) {
      if (AtEnd()) Fail("unclosed attribute value");
      const char c = Peek();
      // Compared with the raw text before references are decoded, so a quote written as a
      // reference does not end the value. The other kind of quote is ordinary text.
      if (c == quote) break;
      if (c == '<') Fail("'<' inside an attribute value");
      if (c == '&') {
        value += Reference();
        // Reference has already moved the cursor past the ';'.
        continue;
      }
      value += c;
      ++at_;
    }
    ++at_;
    return value;
  }

  // Expects the cursor on '<' and leaves it after the element's end. The first loop reads the
  // start tag, the second the content up to the matching end tag.
  XmlElement Element(int depth) {
    // The root has depth 0, so 32 levels are accepted. The cap also bounds the recursion and with
    // it the stack.
    if (depth >= kMaxDepth) Fail("elements nested too deeply");
    XmlElement element;
    element.line = Line();
    ++at_;  // '<'
    element.name = Name();
    Hold(kElementCost + element.name.size());
    for (;;) {
      const std::size_t before = at_;
      SkipSpace();
      if (AtEnd()) Fail("unclosed tag <" + element.name + ">");
      if (LookingAt("/>")) {
        at_ += 2;
        return element;
      }
      if (Peek() == '>') {
        ++at_;
        break;
      }
      // An unmoved cursor means no space was skipped, so a="1"b="2" is refused at b. The tests for
      // the tag's end come first, since '>' and '/>' need no space before them.
      if (at_ == before) Fail("a space was expected before the attribute");
      std::string name = Name();
      SkipSpace();
      if (AtEnd() || Peek() != '=') Fail("attribute " + name + " has no '=' and value");
      ++at_;
      SkipSpace();
      std::string value = AttributeValue();
      // Bounded, so the check for a repeated name below stays short.
      if (element.attributes.size() == kMaxXmlAttributes)
        Fail("<" + element.name + "> has more than " + std::to_string(kMaxXmlAttributes) +
             " attributes");
      for (const auto& [known, unused] : element.attributes) {
        if (known == name) Fail("attribute " + name + " given twice");
      }
      // Must come before the move below, which leaves the sizes of both strings unspecified.
      Hold(kAttributeCost + name.size() + value.size());
      element.attributes.emplace_back(std::move(name), std::move(value));
    }
    for (;;) {
      if (AtEnd()) Fail("element <" + element.name + "> is not closed");
      if (LookingAt("</")) {
        const std::size_t tag_at = at_;
        at_ += 2;
        const std::string closing = Name();
        if (closing != element.name) {
          // Goes back so that the error names the start of the wrong end tag, not the place after
          // its name.
          at_ = tag_at;
          Fail("</" + closing + "> closes <" + element.name + ">");
        }
        SkipSpace();
        if (AtEnd() || Peek() != '>') Fail("'>' was expected");
        ++at_;
        return element;
      }
      // The order of these tests matters: comments and CDATA sections also begin with "<!", and
      // all of these begin with '<', so the longer openings are tried first.
      if (LookingAt("<!--")) {
        SkipPast("-->", "comment");
      } else if (LookingAt("<![CDATA[")) {
        SkipPast("]]>", "CDATA section");
      } else if (LookingAt("<?")) {
        SkipPast("?>", "processing instruction");
      } else if (LookingAt("<!")) {
        Fail("declarations are not read inside elements");
      } else if (Peek() == '<') {
        element.children.push_back(Element(depth + 1));
      } else if (Peek() == '&') {
        // The character is dropped like other text, but a malformed or unknown reference still
        // fails the parse.
        Reference();
      } else {
        ++at_;  // text between elements carries nothing in a descriptor
      }
    }
  }

  std::string_view text_;
  // Never goes beyond the text's size, which LookingAt relies on: substr throws for a start past
  // the end.
  std::size_t at_ = 0;
  std::size_t counted_to_ = 0;  // Line() has counted the text before this offset
  std::size_t line_ = 1;
  std::size_t line_start_ = 0;
  std::size_t held_ = 0;
};

}  // namespace

// The tree holds its own strings, so `text` may go away after the call.
XmlElement ParseXml(std::string_view text) {
  return Reader(text).Document();
}

// Each character is replaced once, so text that already holds references has their '&' escaped
// again. Apostrophes are left alone, so the result does not suit a value in single quotes.
std::string XmlEscape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace interchange
