// SPDX-License-Identifier: MIT
// The tour's menu: every program with its still from the gallery and its
// line from the README, four to a row, the chosen one lit and framed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/tour/canvas.h"

namespace tour {

inline constexpr int kMenuColumns = 4;

struct MenuEntry {
  std::string name;
  std::string line;  // what it shows, from the README
  Canvas still;      // 320 x 200, or empty when the pack has none
};

// The stills (ART/NAME.png) and lines (ART/lines.txt) of the pack; a program
// without them is still listed, drawn with its name only.
std::vector<MenuEntry> LoadMenu(const std::filesystem::path& art,
                                const std::vector<std::string>& names);

// The menu as a 640 x 400 picture. `note` is a line under the chosen
// program's (what glyedit edits, or why the last program stopped).
void DrawMenu(const std::vector<MenuEntry>& entries, int chosen, const std::string& note,
              Canvas& canvas);

// The entry of a menu of `count` entries whose cell holds the point (x, y)
// of the menu's 640 x 400 picture; -1 for none.
int MenuEntryAt(int x, int y, int count);

// The small box of the tour's keys drawn over a running demo.
void DrawKeyOverlay(Canvas& canvas);

// The page shown when a program stopped with an error.
void DrawErrorPage(const std::string& name, const std::string& message, bool to_menu,
                   Canvas& canvas);

}  // namespace tour
