// SPDX-License-Identifier: MIT
// Shows: `scrollkit new NAME.show`, and the show files that `scrollkit run`
// and `scrollkit play` take in place of a program.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "tools/shared/scratch_folder.h"
#include "tools/showlib/show_file.h"
#include "vpc/core/show.h"

namespace scrollkit {

// True for a name ending in ".show": a show file, not a program.
bool IsShowFile(std::string_view name);

struct LoadedShow {
  std::string effect;
  vpc::ShowSubstitution substitution;
  // The files made for the program (an imported font), removed when the
  // last copy of the show goes.
  std::shared_ptr<tools::ScratchFolder> scratch;
};

// Reads and checks a show; a mistake is printed as FILE:LINE:COLUMN and the
// command ends with exit status 65. The import's warnings are printed.
showlib::Show ReadShowOrExit(const std::string& path, const showlib::ShowReadOptions& options = {});
// The same, with the files made for the program.
LoadedShow LoadShowOrExit(const std::string& path, const showlib::ShowReadOptions& options = {});

// The flag that lets a show of one's own name files outside its folder.
void AddAllowOutsideFlag(CLI::App& command, bool& allow);

void AddNewCommand(CLI::App& app);

}  // namespace scrollkit
