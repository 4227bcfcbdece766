// SPDX-License-Identifier: MIT
// The programs of the pack and where an installed or built pack keeps them.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scrollkit {

// The lists come from the roster, the programs' scrollkit_program()
// statements in the build (cmake/ScrollkitProgram.cmake).

// Every program `scrollkit run` knows, in the order of the tour.
std::span<const std::string_view> ProgramNames();
// The scrolling demos, which run until a key is waiting.
std::span<const std::string_view> DemoNames();
// The demos and text screens `scrollkit play` shows, in order.
std::span<const std::string_view> TourNames();

bool IsProgram(std::string_view name);
bool IsDemo(std::string_view name);
// "simple, sinestrip, ..." for help texts and error messages.
std::string ProgramList();

// The font a program loads from its folder (NAME for NAME.GLY and NAME.PAL),
// nullopt for one that names none (linked and pingpong carry theirs inside,
// glyedit edits the one it is given).
std::optional<std::string_view> ProgramFont(std::string_view program);
// The fonts of the pack's data folder: FONT000, FONT003, ...
std::vector<std::string_view> PackFontNames();

struct PackLayout {
  std::filesystem::path programs;  // the program executables
  std::filesystem::path data;      // FONT000.PAL and the other data files
};

// A build keeps everything beside `scrollkit`; an installed pack keeps the
// programs in libexec/scrollkit and the data in share/scrollkit.
PackLayout FindPackLayout();
// The executable of `name`, or nullopt when it was not built or installed.
std::optional<std::filesystem::path> FindProgram(const PackLayout& layout, std::string_view name);

}  // namespace scrollkit
