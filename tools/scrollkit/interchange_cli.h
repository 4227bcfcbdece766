// SPDX-License-Identifier: MIT
// What `scrollkit palette` and `scrollkit font export|import` share: the
// failure path, reading palettes of any format, and writing outputs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/fontlib/font_file.h"
#include "tools/interchange/palette_formats.h"

namespace scrollkit {

inline constexpr int kInterchangeFailure = 1;

// Writes "scrollkit COMMAND: MESSAGE" and ends with status 1.
[[noreturn]] void FailCommand(const std::string& command, const std::string& message);

// Writes "scrollkit: MESSAGE" and a pointer to the help of `command`, and
// ends with status 64, as a mistake on the command line does.
[[noreturn]] void FailUsage(const std::string& command, const std::string& message);

// Reads a file or fails with the file's name and the system's reason.
std::vector<std::uint8_t> ReadInputOrFail(const std::string& command, const std::string& path);

// A palette file of any format; `bits` (0, 6 or 8) as for ReadAnyPalette.
interchange::ReadPaletteResult ReadPaletteFileOrFail(const std::string& command,
                                                     const std::string& path, int bits);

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
