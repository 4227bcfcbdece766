// SPDX-License-Identifier: MIT
// `scrollkit font info` on a palette file: its size, and whether the
// programs can load it and show its colours as written.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "tools/fontlib/font_file.h"
#include "tools/shared/input_file.h"

namespace scrollkit {

// Writes the report to `out`; returns the reason the programs cannot load
// the palette (a file shorter than 768 bytes), or nullopt.
std::optional<std::string> ReportPalette(std::ostream& out, const std::string& path,
                                         const tools::InputFile& file);

}  // namespace scrollkit
