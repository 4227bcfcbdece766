// SPDX-License-Identifier: MIT
// What a show replaces in a program: its text lines, its font file and its
// palette file. The boot code installs it; the kit asks through pc.h.
#pragma once

#include <string>
#include <vector>

namespace vpc {

struct ShowSubstitution {
  bool has_text = false;
  std::vector<std::string> text_lines;  // line 0 is a scroller's text
  std::string font_file;                // empty: the program's own
  std::string palette_file;             // empty: the program's own
  friend bool operator==(const ShowSubstitution&, const ShowSubstitution&) = default;
};

void SetShow(ShowSubstitution show);

}  // namespace vpc
