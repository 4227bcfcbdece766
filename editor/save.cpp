// SPDX-License-Identifier: MIT
// Saving: the whole FontTable is written back to FontName.GLY. The file layer
// writes the new content beside the old file and puts it in place only when
// it is closed, so a failed save leaves the old font as it was.
#include <string>

#include "editor/editor.h"
#include "kit/font.h"
#include "vpc/pc.h"

void SaveFont(std::string_view name) {
  pc::File file;
  pc::CreateFile(file, std::string(name) + ".GLY");
  pc::WriteFile(file, FontSignature);
  for (const GlyphEntry& entry : FontTable) {
    if (entry.loaded == 0) continue;
    const auto code = static_cast<std::uint8_t>(kFirstCode + (&entry - FontTable));
    pc::WriteFile(file, {&code, 1});
    pc::WriteFile(file, {&entry.width, 1});
    pc::WriteFile(file, {&entry.height, 1});
    pc::WriteFile(file, {entry.pixels, static_cast<std::size_t>(entry.width * entry.height)});
  }
  pc::CloseFile(file);
}

void SaveAndBeep() {
  SaveFont(FontName);
  UnsavedChanges = false;
  // The beep comes only once the new file is in place.
  pc::Sound(10000);
  pc::Delay(100);
  pc::NoSound();
}
