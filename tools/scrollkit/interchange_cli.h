// SPDX-License-Identifier: MIT
// What `scrollkit palette` and `scrollkit font export|import` share: their
// failures, reading palettes of any format, and the names of outputs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/fontlib/font_file.h"
#include "tools/interchange/palette_formats.h"

namespace scrollkit {

// A palette file of any format; `bits` (0, 6 or 8) as for ReadAnyPalette.
interchange::ReadPaletteResult ReadPaletteFileOrFail(const std::string& path, int bits);

// The output format: `format_name` when given, else from the file's name.
interchange::PaletteFormat OutputPaletteFormat(const std::string& command, const std::string& path,
                                               const std::string& format_name);

void Warn(const std::string& command, const std::string& message);

// The folder part of a path with its slash ("" for none) and the name
// without folder and extension.
std::string FolderPart(const std::string& path);
std::string StemPart(const std::string& path);

// The formula of the 6-bit and 8-bit components, for help texts.
std::string ComponentFormulaHelp();

}  // namespace scrollkit
