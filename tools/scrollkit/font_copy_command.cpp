// SPDX-License-Identifier: MIT
#include "tools/scrollkit/font_copy_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tools/scrollkit/pack.h"
#include "tools/scrollkit/usage.h"
#include "vpc/base/atomic_file.h"
#include "vpc/base/exit_status.h"

namespace scrollkit {

namespace {

namespace fs = std::filesystem;

std::string FontList() {
  std::string list;
  for (const std::string_view name : PackFontNames()) {
    list += (list.empty() ? "" : ", ") + std::string(name);
  }
  return list;
}

[[noreturn]] void CopyFailed(const std::string& message, int status) {
  std::cerr << "scrollkit: " << message << "\n";
  ExitWith(status);
}

// Both files or neither: nothing here is replaced, and a copy that fails
// half-way takes back the file it made.
void CopyFont(const std::string& name) {
  const std::vector<std::string_view> fonts = PackFontNames();
  if (std::find(fonts.begin(), fonts.end(), name) == fonts.end()) {
    UsageError("font copy",
               "\"" + name + "\" is not a font of the pack (fonts: " + FontList() + ")");
  }
  const PackLayout layout = FindPackLayout();
  const std::vector<std::string> files = {name + ".GLY", name + ".PAL"};
  std::vector<std::vector<std::uint8_t>> contents;
  for (const std::string& file : files) {
    std::error_code error;
    if (fs::symlink_status(file, error).type() != fs::file_type::not_found) {
      CopyFailed(file + " is here already and is kept; 'glyedit " + name + "' edits it",
                 vpc::exit_status::kCannotCreate);
    }
    const fs::path source = layout.data / file;
    std::ifstream in(source, std::ios::binary);
    if (!in || !fs::is_regular_file(source, error)) {
      CopyFailed("the pack's data folder " + layout.data.string() + " has no " + file +
                     ": rebuild or reinstall the pack",
                 vpc::exit_status::kSoftware);
    }
    contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string error;
    if (!vpc::WriteFileAtomically(files[i], contents[i], error)) {
      std::error_code ignored;
      for (std::size_t done = 0; done < i; ++done) fs::remove(files[done], ignored);
      CopyFailed(error, vpc::exit_status::kSoftware);
    }
  }
  std::cout << "copied " << files[0] << " and " << files[1] << " from " << layout.data.string()
            << "; 'glyedit " << name << "' edits them here\n";
}

}  // namespace

void AddFontCopyCommand(CLI::App& font) {
  auto name = std::make_shared<std::string>();
  CLI::App* copy = font.add_subcommand(
      "copy", "Copy a font of the pack (NAME.GLY and NAME.PAL) into the current folder");
  copy->add_option("NAME", *name, "One of: " + FontList())->required();
  copy->footer(
      "glyedit edits in the current folder; this puts a font of the pack there. A file of "
      "the same name that is here already is kept (exit 73).");
  copy->callback([name] { CopyFont(*name); });
}

}  // namespace scrollkit
