// SPDX-License-Identifier: MIT
#include "vpc/core/show.h"

#include <utility>

#include "vpc/pc.h"

namespace vpc {

namespace {

// Holds the process's one substitution, which SetShow replaces whole and the Shown functions
// consult on each call. They return the caller's own value or a view into the stored strings, so
// such a view is good only until the next SetShow.
ShowSubstitution& TheShow() {
  static ShowSubstitution show;
  return show;
}

}  // namespace

void SetShow(ShowSubstitution show) {
  TheShow() = std::move(show);
}

}  // namespace vpc

namespace pc {

std::string_view ShownText(int line, std::string_view own) {
  const vpc::ShowSubstitution& show = vpc::TheShow();
  if (!show.has_text) return own;
  const auto index = static_cast<std::size_t>(line);
  // Once text is replaced, a line outside the list is empty, not the program's own.
  return line >= 0 && index < show.text_lines.size() ? std::string_view(show.text_lines[index])
                                                     : std::string_view();
}

std::string_view ShownFontFile(std::string_view own) {
  const std::string& file = vpc::TheShow().font_file;
  return file.empty() ? own : std::string_view(file);
}

std::string_view ShownPaletteFile(std::string_view own) {
  const std::string& file = vpc::TheShow().palette_file;
  return file.empty() ? own : std::string_view(file);
}

}  // namespace pc
