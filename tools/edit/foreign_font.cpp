// SPDX-License-Identifier: MIT
#include "tools/edit/foreign_font.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tools/interchange/bmfont.h"
#include "tools/interchange/font_import.h"
#include "tools/shared/failure.h"
#include "tools/shared/input_file.h"
#include "tools/showlib/show_file.h"

namespace edit {

// Judges by the name alone and never opens the file. Case is ignored, so "A.FNT" matches, while
// "a.fnt.bak" does not.
bool IsForeignFont(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".fnt";
}

// The imported font is turned into font bytes and loaded back through FromBytes, together with its
// palette, rather than being handed to the model directly. The source path is given for both the
// font and the palette.
fontmodel::FontModel ImportForeignFont(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = tools::ReadFileBytes(path.string(), tools::kAnyInput);
  try {
    const interchange::BmReadResult read = interchange::ReadBmFont(bytes);
    // Like `scrollkit font import`: the pages come only from beside the descriptor.
    const auto load_page = [&](const std::string& file) {
      return showlib::ReadDescriptorPage(path, file, false);
    };
    const interchange::ImportedFont imported =
        interchange::ImportBmFont(read.font, load_page, interchange::ImportOptions{});
    const std::vector<std::uint8_t> font = fontlib::FontBytes(imported.font);
    return fontmodel::FontModel::FromBytes(font, path.string(), imported.palette, path.string());
  } catch (const tools::Failure& failure) {
    // Failures from parsing, page loading, importing or building the model gain the path and leave
    // with the bad-data status. Reading the file happens before the try, so its failures pass
    // through unchanged.
    throw tools::Failure(path.string() + ": " + failure.what(), vpc::exit_status::kBadData);
  }
}

}  // namespace edit
