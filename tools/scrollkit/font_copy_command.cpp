// SPDX-License-Identifier: MIT
#include "tools/scrollkit/font_copy_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tools/scrollkit/help_format.h"
#include "tools/scrollkit/pack.h"
#include "tools/scrollkit/usage.h"
#include "tools/shared/input_file.h"
#include "tools/shared/output_files.h"
#include "vpc/base/exit_status.h"

namespace scrollkit {

namespace {

namespace fs = std::filesystem;

// Copies one font of the pack, as a pair of files, into the current folder without replacing
// anything there. The command's callback passes the name to CopyFont, which checks it against the
// pack's list, stages both files in one batch and commits them at the end. FontList turns that
// same list into text for the help and for the message about an unknown name, so the two agree.
std::string FontList() {
  std::string list;
  for (const std::string_view name : PackFontNames()) {
    list += (list.empty() ? "" : ", ") + std::string(name);
  }
  return list;
}

// Both files or neither: nothing here is replaced, and both are staged
// before either is put in place.
void CopyFont(const std::string& name) {
  const std::vector<std::string_view> fonts = PackFontNames();
  // Only an exact match goes on, so the file names built from it below are always those of a font
  // in the list.
  if (std::find(fonts.begin(), fonts.end(), name) == fonts.end()) {
    throw UsageFailure("font copy",
                       "\"" + name + "\" is not a font of the pack (fonts: " + FontList() + ")");
  }
  const PackLayout layout = FindPackLayout();
  const std::vector<std::string> files = {name + ".GLY", name + ".PAL"};
  tools::OutputBatch batch;
  for (const std::string& file : files) {
    std::error_code error;
    // The link itself is examined, not its target, so even a dangling link counts as a file that
    // is here. The test is for "not found" alone: if the status cannot be read, the file is taken
    // to exist and the copy is refused.
    if (fs::symlink_status(file, error).type() != fs::file_type::not_found) {
      throw tools::Failure(file + " is here already and is kept; 'glyedit " + name + "' edits it",
                           vpc::exit_status::kCannotCreate);
    }
    const fs::path source = layout.data / file;
    std::vector<std::uint8_t> content;
    // The name was in the pack's list, so a file that cannot be read points to an incomplete pack,
    // not to a mistake of the user; hence the advice and the different exit status.
    try {
      content = tools::ReadFileBytes(source.string(), tools::kAnyInput);
    } catch (const tools::FileFailure&) {
      throw tools::Failure("the pack's data folder " + layout.data.string() + " has no " + file +
                               ": rebuild or reinstall the pack",
                           vpc::exit_status::kSoftware);
    }
    // Caught only to give the failure the exit status that this command's help promises for a file
    // that cannot be written; the message is kept. The commit below does the same.
    try {
      batch.Stage(file, content);
    } catch (const tools::FileFailure& failure) {
      throw tools::Failure(failure.what(), vpc::exit_status::kSoftware);
    }
  }
  try {
    batch.Commit();
  } catch (const tools::FileFailure& failure) {
    throw tools::Failure(failure.what(), vpc::exit_status::kSoftware);
  }
  std::cout << "copied " << files[0] << " and " << files[1] << " from " << layout.data.string()
            << "; 'glyedit " << name << "' edits them here\n";
}

}  // namespace

void AddFontCopyCommand(CLI::App& font) {
  // The option is bound to the string itself, and the callback keeps it alive until the command
  // line has been parsed.
  auto name = std::make_shared<std::string>();
  CLI::App* copy = font.add_subcommand(
      "copy", "Copy a font of the pack (NAME.GLY and NAME.PAL) into the current folder");
  copy->add_option("NAME", *name, "One of: " + FontList())->required();
  copy->footer(
      "glyedit edits in the current folder; this puts a font of the pack there. A file of "
      "the same name that is here already is kept (exit 73).\n" +
      ExitStatusHelp("0 copied; 64 a bad command line or a name that is no font of the pack; "
                     "70 the pack's data is missing or a file cannot be written; 73 a file of "
                     "the name is here already (it is kept)."));
  copy->callback(Guarded("", [name] { CopyFont(*name); }));
}

}  // namespace scrollkit
