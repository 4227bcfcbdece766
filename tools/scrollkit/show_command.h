// Shows: `scrollkit new NAME.show`, and the show files that `scrollkit run`
// and `scrollkit play` take in place of a program.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>

#include "vpc/core/show.h"

namespace scrollkit {

// True for a name ending in ".show": a show file, not a program.
bool IsShowFile(std::string_view name);

struct LoadedShow {
  std::string effect;
  vpc::ShowSubstitution substitution;
};

// Reads and checks a show; a mistake is printed as FILE:LINE:COLUMN and the
// command ends with exit status 65.
LoadedShow LoadShowOrExit(const std::string& path);

void AddNewCommand(CLI::App& app);

}  // namespace scrollkit
