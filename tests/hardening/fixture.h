// SPDX-License-Identifier: MIT
// The folder a hardening test runs a program in: its palette and font files,
// and what the folder held before the run.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace hardening {

// One program of the pack that touches files, and how a short headless run
// of it ends normally.
struct Program {
  std::string name;
  std::string font;               // the name its palette and font files go by
  std::vector<std::string> run;   // --frames / --keys for a normal end
  std::vector<std::string> args;  // its own command line
  bool saves = false;             // the run saves the font (the editor)
};

const std::vector<Program>& FilePrograms();
inline void PrintTo(const Program& program, std::ostream* os) {
  *os << program.name;
}

// A small font: 'A' 2 x 2 and 'B' 3 x 1, pixels 5..11. Loading it takes
// eight reads after the palette's one (code, width, height, pixels for each
// record) and three end-of-file tests.
std::vector<std::uint8_t> FixtureFont();
std::vector<std::uint8_t> FixturePalette();

// Every file of a folder with its bytes.
std::map<std::string, std::vector<std::uint8_t>> FolderContents(const sktest::fs::path& folder);

bool ProgramBuilt(const std::string& name);

}  // namespace hardening
