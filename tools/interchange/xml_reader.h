// SPDX-License-Identifier: MIT
// A small strict XML reader for the XML form of BMFont descriptors:
// elements, attributes, comments, processing instructions and character
// references. Document type declarations are refused (no entity expansion),
// and nesting is capped. Mistakes name their line and column.
//
// It works in time linear in the text: an element has at most
// kMaxXmlAttributes attributes (a BMFont element has 15 at most), and what
// the document holds in memory is counted as it is read, so no document
// takes more than about twice kMaxXmlHeldBytes (a descriptor of 65,536
// characters holds some 50 MiB).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace interchange {

inline constexpr std::size_t kMaxXmlAttributes = 64;
inline constexpr std::size_t kMaxXmlHeldBytes = std::size_t{128} << 20;

struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // in document order
  std::vector<XmlElement> children;
  std::size_t line = 0;
};

XmlElement ParseXml(std::string_view text);  // throws FormatError

// Text made safe for an attribute value in double quotes.
std::string XmlEscape(std::string_view text);

}  // namespace interchange
