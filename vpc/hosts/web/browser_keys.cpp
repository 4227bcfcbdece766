// SPDX-License-Identifier: MIT
#include "vpc/hosts/web/browser_keys.h"

namespace vpc::web {

std::optional<Keystroke> BrowserKeys::Translate(std::string_view dom_code, const PageKey& event) {
  const ModifierKey* modifier = FindModifierByDomCode(dom_code);
  // A release needs only the modifier lookup; the key table is searched by dom_code for presses
  // alone.
  if (!event.down) return keys_.KeyUp(modifier);
  return keys_.KeyDown(FindKeyByDomCode(dom_code), modifier, event.mods);
}

}  // namespace vpc::web
