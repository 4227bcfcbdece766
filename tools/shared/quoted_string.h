// SPDX-License-Identifier: MIT
// A quoted string for the text formats the tools write (a show's TOML, the
// JSON a page carries): '"' and '\' escaped with a backslash, every control
// byte and the format's own extra bytes as \uXXXX, all else as it is. Both
// formats read \uXXXX in either case of hex digit.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tools {

struct QuoteRules {
  std::string_view also_escaped;  // bytes escaped besides the control bytes
  bool escape_delete;             // 0x7F is escaped too
};

// TOML's basic strings may hold no control byte and no DEL.
inline constexpr QuoteRules kTomlQuoting{"", true};
// JSON inside a <script> element: no "<", ">" or "&" that could end it.
inline constexpr QuoteRules kJsonInScriptQuoting{"<>&", false};

inline std::string QuotedString(std::string_view text, const QuoteRules& rules) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (byte < 0x20 || (rules.escape_delete && byte == 0x7F) ||
               rules.also_escaped.find(ch) != std::string_view::npos) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", byte);
      out += escape;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

}  // namespace tools
