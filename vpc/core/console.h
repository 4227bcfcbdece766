// SPDX-License-Identifier: MIT
// The console: code page 437 text to standard output as UTF-8, and onto the
// 80x25 text screen like the BIOS teletype.
#pragma once

#include <cstdint>
#include <string>

#include "vpc/core/state.h"

namespace vpc {

// The UTF-8 form of one code page 437 character.
std::string Cp437ToUtf8(std::uint8_t byte);
// Writes one console byte to standard output; '\n' ends a line, '\r' is dropped.
void WriteConsoleByte(std::uint8_t byte);
// The last line the program wrote to the console that is not empty (the
// one it is writing, if that has anything yet), in code page 437 and at
// most 80 characters; "" before any.
std::string LastConsoleLine();
// Puts one byte on the text screen at the cursor: line ends, backspace and
// carriage return move the cursor; the screen scrolls up past row 25.
void PutTextByte(MachineState& state, std::uint8_t byte);

}  // namespace vpc
