// SPDX-License-Identifier: MIT
// The user's own fonts folder, where the tour's editor edits: the same one
// the desktop's font editor uses, so a font saved there is kept.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tour {

// ${XDG_DATA_HOME:-$HOME/.local/share}/scrollkit/fonts (an XDG_DATA_HOME
// that is not absolute counts as unset); nullopt with the reason when
// neither is set.
std::optional<std::filesystem::path> UserFontsFolder(std::string& error);

// Makes `folder` and copies NAME.GLY and NAME.PAL of the pack's `data`
// into it, each only where it is absent (the user's own edits stay);
// false with the reason naming the file.
bool ProvideUserFont(const std::filesystem::path& data, const std::filesystem::path& folder,
                     std::string_view name, std::string& error);

// The path as the user reads it: "~/..." under $HOME.
std::string ShortPath(const std::filesystem::path& path);

}  // namespace tour
