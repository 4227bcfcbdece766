// SPDX-License-Identifier: MIT
#include "tools/scrollkit/show_command.h"
#include "tools/scrollkit/help_format.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <utility>

#include "tools/scrollkit/pack.h"
#include "tools/scrollkit/usage.h"
#include "tools/shared/output_files.h"
#include "tools/showlib/show_file.h"
#include "vpc/base/exit_status.h"

namespace scrollkit {

namespace fs = std::filesystem;

namespace {

// Writes a starting show for `scrollkit new` and loads show files for the commands that play them.
// WriteNewShow composes the text, parses it as a later run would, and writes it only if that
// succeeds. ReadShowOrExit reads an existing show, prints its notes and warnings, and throws when
// it is faulty; LoadShowOrExit builds on it and turns the result into what a launch needs. Fonts
// that had to be converted go into a scratch folder owned by the LoadedShow, so the caller must
// keep that object until the program has ended.
struct NewOptions {
  std::string file;
  std::string effect;
  std::string font;
  std::string text;
  std::string grid;
};

// The font as the new show names it: relative to the show's folder.
std::string FontNameInShow(const fs::path& show, const std::string& font) {
  const fs::path folder = fs::absolute(show).parent_path();
  return fs::absolute(font).lexically_normal().lexically_relative(folder).generic_string();
}

// What the show's reader noticed: the import's and the text's warnings, and
// once, that the text is shown in capitals.
void TellAboutShow(const std::string& path, const showlib::Show& show) {
  for (const std::string& note : show.notes)
    std::cerr << "scrollkit: " << path << ": " << note << "\n";
  for (const std::string& warning : show.warnings)
    std::cerr << "scrollkit: " << path << ": warning: " << warning << "\n";
}

// Does all its checking before the single write near the end, so a refused command leaves no file
// behind. Wrong options and an existing file end as usage errors, a show that would not play as
// bad data, and a failed write as a software error.
void WriteNewShow(const NewOptions& options) {
  if (!IsShowFile(options.file)) {
    throw UsageFailure("new", "the show's name must end in .show, not \"" + options.file + "\"");
  }
  const showlib::Effect* effect = showlib::FindEffect(options.effect);
  if (effect == nullptr) {
    throw UsageFailure("new", "unknown effect \"" + options.effect +
                                  "\" (effects: " + showlib::EffectList() + ")");
  }
  // Without --font the extension is empty, so --grid on its own is refused here as well.
  if (!options.grid.empty() && !fs::path(options.font).extension().string().ends_with("png") &&
      !fs::path(options.font).extension().string().ends_with("PNG")) {
    throw UsageFailure("new", "--grid is for a --font that is a PNG sheet");
  }
  std::error_code error;
  // Looks at the name itself and does not follow a symbolic link, so a link whose target is gone
  // also counts as existing and is not replaced.
  if (fs::symlink_status(options.file, error).type() != fs::file_type::not_found) {
    throw tools::Failure(options.file + " already exists; it is left as it is (give another name)",
                         vpc::exit_status::kUsage);
  }
  // A font beside the show or elsewhere is named relative to the show; a
  // name that is neither is left as given (one of the pack's fonts).
  std::string font = options.font;
  if (!font.empty() && fs::exists(font, error)) font = FontNameInShow(options.file, font);
  const std::string text = showlib::StarterShow(*effect, font, options.text, options.grid);
  // Check the show as a later run will, before anything is written.
  // The font is the user's own choice, so it may lie outside the show's folder.
  const showlib::ShowResult checked =
      showlib::ParseShow(text, options.file, FindPackLayout().data, {.allow_files_outside = true});
  // Parses the same text again without the permission. If only the permissive reading succeeds,
  // the font is taken to lie outside the show's folder, and the command suggested at the end then
  // includes the option that a later run will need. With no font the second reading is skipped.
  const bool outside = checked.show && !font.empty() &&
                       !showlib::ParseShow(text, options.file, FindPackLayout().data).show;
  if (!checked.show)
    throw tools::Failure("no show written: " + checked.error.message, vpc::exit_status::kBadData);
  // Written whole beside itself and renamed into place, as every output is.
  try {
    tools::WriteFile(options.file, text);
  } catch (const tools::FileFailure& failure) {
    throw tools::Failure(failure.what(), vpc::exit_status::kSoftware);
  }
  TellAboutShow(options.file, *checked.show);
  std::cout << "wrote " << options.file << ": play it with  scrollkit play "
            << (outside ? std::string(showlib::kAllowOutsideOption) + " " : std::string())
            << options.file << "\n";
}

// A private folder for the files a show makes; it goes when the show does.
std::shared_ptr<tools::ScratchFolder> MakeScratchFolder() {
  // The constructor's failure is read from made() below, so the folder must not be used before
  // that test.
  auto folder = std::make_shared<tools::ScratchFolder>("scrollkit-show");
  if (!folder->made()) {
    throw tools::Failure("cannot make a folder for the show's font: " + folder->error(),
                         vpc::exit_status::kSoftware);
  }
  return folder;
}

// Turns a failed write into the Failure that the commands report, with words added to say that the
// file belonged to the show and was not one the user asked for.
void WriteScratchFile(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  try {
    tools::WriteFile(file.string(), bytes);
  } catch (const tools::FileFailure& failure) {
    throw tools::Failure(std::string(failure.what()) + " for the show",
                         vpc::exit_status::kSoftware);
  }
}

}  // namespace

// The name must be longer than the suffix, so ".show" alone is no show file. Capitals matter:
// "a.show" passes (6 characters, the last 5 match), "a.SHOW" does not.
bool IsShowFile(std::string_view name) {
  constexpr std::string_view kSuffix = ".show";
  return name.size() > kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix;
}

showlib::Show ReadShowOrExit(const std::string& path, const showlib::ShowReadOptions& options) {
  showlib::ShowResult result = showlib::ReadShow(path, FindPackLayout().data, options);
  // The result holds either a show or an error. Once past this test, the show can be used and
  // moved out.
  if (!result.show) {
    throw tools::Failure(std::string(result.error.Format()), vpc::exit_status::kBadData);
  }
  TellAboutShow(path, *result.show);
  return std::move(*result.show);
}

// Starts with the files the show names and replaces them only where the reader has converted a
// font. The fixed names SHOW.GLY and SHOW.PAL cannot clash between two shows, because each load
// makes its own scratch folder.
LoadedShow LoadShowOrExit(const std::string& path, const showlib::ShowReadOptions& options) {
  const showlib::Show show = ReadShowOrExit(path, options);
  LoadedShow loaded;
  loaded.effect = show.effect;
  loaded.substitution.has_text = show.has_text;
  loaded.substitution.text_lines = show.text_lines;
  loaded.substitution.font_file = show.font_file;
  loaded.substitution.palette_file = show.palette_file;
  if (!show.imported_font.empty()) {
    // Kept in the returned object: the paths set below point into this folder and are good only as
    // long as it exists.
    loaded.scratch = MakeScratchFolder();
    const fs::path font = loaded.scratch->path() / "SHOW.GLY";
    WriteScratchFile(font, show.imported_font);
    loaded.substitution.font_file = font.string();
    // An import without colours of its own leaves the palette file that the show named.
    if (!show.imported_palette.empty()) {
      const fs::path palette = loaded.scratch->path() / "SHOW.PAL";
      WriteScratchFile(palette, show.imported_palette);
      loaded.substitution.palette_file = palette.string();
    }
  }
  return loaded;
}

// Binds the flag to the caller's variable by reference, so that variable must still exist when the
// command line is parsed, which is after this call.
void AddAllowOutsideFlag(CLI::App& command, bool& allow) {
  command.add_flag(std::string(showlib::kAllowOutsideOption), allow,
                   "Let a show (and its BMFont descriptor) name files outside its own folder, "
                   "for this run: only for a show you trust");
}

void AddNewCommand(CLI::App& app) {
  // Shared for the same reason as in AddRunCommand: parsing fills the fields after this function
  // has returned, and the callback's copy keeps them alive.
  auto options = std::make_shared<NewOptions>();
  CLI::App* command = app.add_subcommand(
      "new", "Write a commented starting show (NAME.show) that plays as it stands");
  command->add_option("NAME.show", options->file, "The show file to write")->required();
  command->add_option("--effect", options->effect, "One of: " + showlib::EffectList())
      ->required()
      ->type_name("EFFECT");
  command
      ->add_option(
          "--font", options->font,
          "A font instead of the effect's own: a .GLY file (its .PAL palette beside it), a "
          "BMFont descriptor (.fnt) or a PNG sheet (with --grid)")
      ->type_name("FILE");
  command
      ->add_option("--grid", options->grid,
                   "The cells of a PNG sheet --font, WIDTHxHEIGHT (each 1..255), in code order "
                   "from 32")
      ->type_name("WxH");
  command
      ->add_option("--text", options->text,
                   "The text to scroll (for showtext: lines parted by '|') instead of an "
                   "example")
      ->type_name("TEXT");
  command->footer(
      "Then:  scrollkit play NAME.show           in the window\n"
      "       scrollkit run --headless --frames 701 --gif NAME.gif NAME.show\n"
      "An existing file is never replaced.\n\n"
      "A show's keys: effect; text (lines for showtext); font, palette and grid (a PNG "
      "sheet's cells); case. The text reaches the effect in code page 437 (UTF-8 is "
      "converted): where the font has no small letters but their capitals it is shown in "
      "capitals, and said so, unless the show says case = \"as written\"; a character the "
      "font has no glyph for is named in a warning.\n" +
      ExitStatusHelp("0 written; 64 a bad command line, or a file of that name is there "
                     "already; 65 the show would not play (the message says why); 70 the show "
                     "cannot be written."));
  // Runs after parsing, when the required name and effect are known to be there.
  command->callback(Guarded("", [options] { WriteNewShow(*options); }));
}

}  // namespace scrollkit
