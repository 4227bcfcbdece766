// SPDX-License-Identifier: MIT
// A contact sheet written as a PNG a band of rows at a time, through the
// atomic writer: memory stays that of one band however tall the sheet.
// The file is byte for byte what vpc::WritePng makes of the whole picture
// (8-bit RGB, an sRGB chunk, libpng's default filters and compression).
#pragma once

#include <string>

#include "tools/fontlib/contact_sheet.h"

namespace fontlib {

// The rows drawn and encoded at a time.
inline constexpr int kSheetBandRows = 64;

// False and "cannot write PATH: REASON" when it cannot; the old file stays.
bool WriteSheetPng(const std::string& path, const ContactSheet& sheet, std::string& error);

}  // namespace fontlib
