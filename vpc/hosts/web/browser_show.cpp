// SPDX-License-Identifier: MIT
// The page keeps a show's text lines as bytes (a text is not always valid
// UTF-8, and the program draws bytes), its files in the page's file system
// and their names here.
#include "vpc/hosts/web/browser_show.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "vpc/core/show.h"

// Module.page.substitution of web/site/page_contract.js: { hasText, lines,
// font, palette }, or null.
// clang-format off
EM_JS(int, web_show_present, (), { return Module.page.substitution ? 1 : 0; });
EM_JS(int, web_show_has_text, (), { return Module.page.substitution.hasText ? 1 : 0; });
EM_JS(int, web_show_lines, (), { return Module.page.substitution.lines.length; });
EM_JS(int, web_show_line_size, (int line), {
  return Module.page.substitution.lines[line].length;
});
EM_JS(void, web_show_line_copy, (int line, void* to), {
  HEAPU8.set(Module.page.substitution.lines[line], to);
});
// which: 0 the font file, 1 the palette file; "" for the program's own.
EM_JS(int, web_show_file_size, (int which), {
  const s = Module.page.substitution;
  return lengthBytesUTF8((which === 0 ? s.font : s.palette) || "");
});
EM_JS(void, web_show_file_copy, (int which, char* to, int size), {
  const s = Module.page.substitution;
  stringToUTF8((which === 0 ? s.font : s.palette) || "", to, size);
});
// clang-format on

namespace vpc {

namespace {

std::string ShowFile(int which) {
  std::string name(static_cast<std::size_t>(web_show_file_size(which)) + 1, '\0');
  web_show_file_copy(which, name.data(), static_cast<int>(name.size()));
  name.pop_back();
  return name;
}

}  // namespace

void TakeShowFromPage() {
  if (web_show_present() == 0) return;
  ShowSubstitution show;
  show.has_text = web_show_has_text() != 0;
  const int lines = web_show_lines();
  for (int line = 0; line < lines; ++line) {
    std::string text(static_cast<std::size_t>(web_show_line_size(line)), '\0');
    web_show_line_copy(line, text.data());
    show.text_lines.push_back(std::move(text));
  }
  show.font_file = ShowFile(0);
  show.palette_file = ShowFile(1);
  SetShow(std::move(show));
}

}  // namespace vpc
