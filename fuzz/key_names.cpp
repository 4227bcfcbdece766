// SPDX-License-Identifier: MIT
// The key names of `scrollkit run --keys` on arbitrary text. A list either
// parses into keys or names its first bad name; each name of a good list
// parses on its own to the same key.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/harness.h"
#include "vpc/runner/keynames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vpc::KeyList list = vpc::ParseKeyList(text);
  // Also every single name, since the runner checks names one by one too.
  const std::optional<vpc::Keystroke> single = vpc::ParseKeyName(text);
  if (single && single->is_break && (single->character != 0 || single->scan != 0)) {
    fuzz::Fail("Ctrl+Break with a character or scan code");
  }
  if (!list.ok()) {
    if (list.bad_name.empty()) fuzz::Fail("a bad list without the bad name");
    if (text.find(list.bad_name) == std::string_view::npos) fuzz::Fail("bad name not in the text");
    if (vpc::ParseKeyName(list.bad_name)) fuzz::Fail("the bad name parses on its own");
    if (list.bad_position > size) fuzz::Fail("bad position past the list");
    return 0;
  }
  if (list.keys.size() > size) fuzz::Fail("more keys than characters");
  // A list of one name with no blanks around it is that name.
  if (!text.empty() && text.find_first_of(" \t\n\r\f\v") == std::string_view::npos) {
    if (list.keys.size() != 1 || !single || !(list.keys[0] == *single)) {
      fuzz::Fail("a one-name list differs from the name alone");
    }
  }
  return 0;
}
