// SPDX-License-Identifier: MIT
#include "tools/scrollkit/export_command.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tools/scrollkit/export_image.h"
#include "tools/scrollkit/pack.h"
#include "tools/scrollkit/show_command.h"
#include "tools/scrollkit/usage.h"
#include "tools/shared/input_file.h"
#include "tools/shared/output_files.h"
#include "tools/showlib/show_file.h"
#include "vpc/base/exit_status.h"

namespace scrollkit {

namespace fs = std::filesystem;

namespace {

// Turns a show file or one of the pack's programs into a DOS program. Export gathers an
// ExportSource through FromShow or FromProgram, refuses effects outside this list, and loads the
// effect's player with ReadTemplate. MakeExportImage joins player, font, palette and text into one
// image, which is written as it stands for a .COM or wrapped by ExeFile for an .EXE. The checks on
// name, size and overwriting come before the write, so a refused export leaves no file behind.
// Failures travel as exceptions that carry the exit status.
constexpr std::array<std::string_view, 6> kExportable{"simple", "sinestrip", "bouncer",
                                                      "flybar", "bars",      "water"};

// The folder of the pack's data that holds the players' templates.
constexpr std::string_view kPlayersFolder = "players";
constexpr std::size_t kTemplateLimit = 65536;

struct ExportOptions {
  std::string input;
  // Empty means that Export makes a name from the input and the size of the image.
  std::string output;
  bool allow_outside = false;
};

// What is exported: the effect and the files and text it plays.
struct ExportSource {
  std::string effect;
  std::string name;  // for messages: the show file or the program
  // Font or palette may stay empty when the source has none; Export refuses that later.
  std::vector<std::uint8_t> font;
  std::vector<std::uint8_t> palette;
  std::vector<std::string> inputs;  // files read, which the output must not be
  // False means the template's own text is used. True with an empty text is a different case: the
  // program is then made with no text.
  bool has_text = false;
  std::string text;
};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return text;
}

// Any failure to read, not just an absent file, ends with kNotFound and the advice to reinstall,
// because these files belong to the pack and not to the user.
std::vector<std::uint8_t> ReadData(const fs::path& path, const char* kind, std::size_t limit) {
  try {
    return tools::ReadFileBytes(path.string(), tools::InputKind{kind, limit, false, ""});
  } catch (const tools::FileFailure& failure) {
    throw tools::Failure(std::string(failure.what()) +
                             " (the pack's data folder lacks it: "
                             "rebuild or reinstall the pack)",
                         vpc::exit_status::kNotFound);
  }
}

// A show: its effect with the show's text, font and palette, each the
// effect's own where the show names none.
ExportSource FromShow(const ExportOptions& options, const fs::path& data) {
  const showlib::Show show =
      ReadShowOrExit(options.input, {.allow_files_outside = options.allow_outside});
  ExportSource source;
  source.effect = show.effect;
  source.name = options.input;
  source.inputs = {options.input, show.font_file, show.palette_file};
  // The two choices rank differently: an imported font wins over the show's font file, while a
  // named palette file wins over an imported palette.
  source.font = !show.imported_font.empty() ? show.imported_font : show.font_bytes;
  source.palette = !show.palette_file.empty() ? show.palette_bytes : show.imported_palette;
  const showlib::Effect* effect = showlib::FindEffect(show.effect);
  const std::string own = effect != nullptr ? std::string(effect->own_font) : std::string();
  // The effect's own font steps in only if the show names no font file. A named file that gave no
  // bytes leaves the font empty, and Export stops with its own message.
  if (source.font.empty() && show.font_file.empty()) {
    source.font = ReadData(data / (own + ".GLY"), "a font file", std::size_t{1} << 20);
  }
  if (source.palette.empty()) {
    source.palette = ReadData(data / (own + ".PAL"), "a palette file", 768);
  }
  source.has_text = show.has_text;
  // Only the first line of the show's text is exported.
  if (show.has_text && !show.text_lines.empty()) source.text = show.text_lines.front();
  return source;
}

// A program of the pack with its own font, palette and text.
ExportSource FromProgram(const ExportOptions& options, const fs::path& data) {
  if (!IsProgram(options.input)) {
    throw UsageFailure("export", "unknown program \"" + options.input + "\" (programs: " +
                                     ProgramList() + "; or a show file NAME.show)");
  }
  if (!IsDemo(options.input) && options.input != "showtext") {
    throw UsageFailure("export", options.input +
                                     " is no demo: export makes DOS programs of the "
                                     "demos, showtext and shows");
  }
  ExportSource source;
  source.effect = options.input;
  source.name = options.input;
  // A program without a font leaves font and palette empty. The text is left unset as well, so the
  // template's own text is used.
  const std::optional<std::string_view> font = ProgramFont(options.input);
  if (font) {
    source.font =
        ReadData(data / (std::string(*font) + ".GLY"), "a font file", std::size_t{1} << 20);
    source.palette = ReadData(data / (std::string(*font) + ".PAL"), "a palette file", 768);
  }
  return source;
}

PlayerTemplate ReadTemplate(const fs::path& data, const std::string& effect) {
  const fs::path file = data / kPlayersFolder / (effect + ".tpl");
  std::vector<std::uint8_t> bytes;
  try {
    bytes = tools::ReadFileBytes(file.string(),
                                 tools::InputKind{"a player template", kTemplateLimit, true, ""});
  } catch (const tools::FileFailure& failure) {
    throw tools::Failure(std::string(failure.what()) +
                             " (the pack's players are missing: rebuild or reinstall the pack)",
                         vpc::exit_status::kNotFound);
  }
  PlayerTemplate player = ReadPlayerTemplate(std::move(bytes), file.string());
  // The effect's name inside the template must match the file's name; a player stored under the
  // wrong name would otherwise be given data meant for another effect.
  if (player.effect != effect) {
    throw tools::Failure(file.string() + " plays " + player.effect + ", not " + effect +
                             ": rebuild or reinstall the pack",
                         vpc::exit_status::kBadData);
  }
  return player;
}

std::string Thousands(std::size_t value) {
  std::string digits = std::to_string(value);
  // Works from the right, so an inserted comma does not shift the places still to come: 1234567
  // becomes 1234,567 and then 1,234,567. Up to three digits stay as they are.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

void Export(const ExportOptions& options) {
  const PackLayout layout = FindPackLayout();
  ExportSource source = IsShowFile(options.input) ? FromShow(options, layout.data)
                                                  : FromProgram(options, layout.data);
  // Checked before the template is read, so an effect without a player gets this list and not a
  // message about a missing file.
  if (std::find(kExportable.begin(), kExportable.end(), source.effect) == kExportable.end()) {
    std::string list;
    for (const std::string_view effect : kExportable) {
      list += (list.empty() ? "" : ", ") + std::string(effect);
    }
    throw tools::Failure("export of " + source.effect + " is not available yet (" + source.name +
                             " plays it); the effects it exports: " + list,
                         vpc::exit_status::kUsage);
  }
  const PlayerTemplate player = ReadTemplate(layout.data, source.effect);
  // MakeExportImage copies a whole palette without looking at its length, so a short one has to be
  // stopped here.
  if (source.font.empty() || source.palette.size() < 768) {
    throw tools::Failure("export of " + source.effect + " needs its font and palette",
                         vpc::exit_status::kNotFound);
  }
  const ExportImage image =
      MakeExportImage(player, {.font = source.font,
                               .palette = source.palette,
                               .text = source.has_text ? source.text : player.own_text,
                               .blank_space = source.effect != "showtext"});
  // A .COM shares one segment between file, work memory and stack, and image.memory is their sum.
  // With 60,000 bytes of file, 4,000 of work and 2,000 of stack it is 66,000, over the 65,280
  // named in the help, so the default name ends in .EXE.
  const bool fits_com = image.memory <= kSegmentLimit;
  // stem drops the folder too: `shows/wave.show` gives `wave.COM` in the current folder.
  const std::string stem = fs::path(options.input).stem().string();
  const std::string output =
      !options.output.empty() ? options.output : stem + (fits_com ? ".COM" : ".EXE");
  // Compared in lower case, so NAME.com and NAME.COM are both accepted. The ending alone decides
  // the format written below.
  const std::string kind = Lower(fs::path(output).extension().string());
  if (kind != ".com" && kind != ".exe") {
    throw UsageFailure("export",
                       "the program is a DOS program: name it NAME.COM or NAME.EXE, "
                       "not \"" +
                           output + "\"");
  }
  // Holds for both formats, since an .EXE also keeps code and data in one segment and only its
  // work memory and stack lie beyond. MakeExportImage caps addresses at 0xFFFF instead of failing,
  // so an image over the limit must not get past this point.
  if (image.bytes.size() > kSegmentLimit) {
    throw tools::Failure("cannot export " + source.name + " to " + output +
                             ": its code and data take " + Thousands(image.bytes.size()) +
                             " bytes, more than the " + Thousands(kSegmentLimit) +
                             " of one segment a DOS program has; give it a shorter text or a "
                             "smaller font",
                         vpc::exit_status::kBadData);
  }
  // Reached only when the user asked for a .COM by name; the default name already follows
  // fits_com.
  if (kind == ".com" && !fits_com) {
    throw tools::Failure(
        "cannot export " + source.name + " to " + output + ": as a .COM it needs " +
            Thousands(image.memory) + " bytes (the file's " + Thousands(image.bytes.size()) +
            ", working memory " + Thousands(player.work_bytes) + ", stack " +
            Thousands(player.stack_bytes) + "), more than the " + Thousands(kSegmentLimit) +
            " a .COM has; name it " + fs::path(output).stem().string() + ".EXE for an .EXE",
        vpc::exit_status::kBadData);
  }
  // ExeFile puts a 32-byte header in front, which the byte count printed at the end includes.
  const std::vector<std::uint8_t> bytes = kind == ".com" ? image.bytes : ExeFile(player, image);
  // The template joins the show's files here, so -o cannot overwrite any of them.
  std::vector<std::string> inputs = source.inputs;
  inputs.push_back((layout.data / kPlayersFolder / (source.effect + ".tpl")).string());
  tools::RefuseOutputOntoInput({output}, inputs);
  try {
    tools::WriteFile(output, bytes);
  } catch (const tools::FileFailure& failure) {
    // A failed write is given the software status, unlike the reads above, which end as missing
    // files.
    throw tools::Failure(failure.what(), vpc::exit_status::kSoftware);
  }
  std::cout << "wrote " << output << " (" << source.effect << ", " << Thousands(bytes.size())
            << " bytes";
  if (kind == ".com") {
    std::cout << "; with its memory " << Thousands(image.memory) << " of the "
              << Thousands(kSegmentLimit) << " a .COM has";
  }
  std::cout << "): run it in DOSBox or on a PC with VGA\n";
}

}  // namespace

// The span points at a constant of static storage, so callers may keep it.
std::span<const std::string_view> ExportableEffects() {
  return kExportable;
}

void AddExportCommand(CLI::App& app) {
  // Held by the callback as well, because the fields are filled and read after this function has
  // returned.
  auto options = std::make_shared<ExportOptions>();
  CLI::App* command = app.add_subcommand(
      "export", "Make a show or a demo into a DOS program (NAME.COM) for a PC with VGA");
  command
      ->add_option("INPUT", options->input,
                   "A show file NAME.show, or a demo or showtext with its own text and font")
      ->required();
  command->add_option("-o,--output", options->output, "The program to write (default: NAME.COM)")
      ->type_name("FILE.COM");
  AddAllowOutsideFlag(*command, options->allow_outside);
  command->footer(
      "The program holds its text, font and palette and reads no file; it runs under DOS on an\n"
      "8086 or later with VGA (or in DOSBox) as 'scrollkit run' plays it, until a key is pressed.\n"
      "A show too large for a .COM (65,280 bytes with the program's memory) is refused.");
  command->callback(Guarded("", [options] { Export(*options); }));
}

}  // namespace scrollkit
