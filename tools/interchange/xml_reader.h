// SPDX-License-Identifier: MIT
// A small strict XML reader for the XML form of BMFont descriptors:
// elements, attributes, comments, processing instructions and character
// references. Document type declarations are refused (no entity expansion),
// and nesting is capped. Mistakes name their line and column.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace interchange {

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
