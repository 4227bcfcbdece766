// SPDX-License-Identifier: MIT
#include "tools/scrollkit/font_command.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <unistd.h>

#include "tools/fontlib/contact_sheet.h"
#include "tools/fontlib/font_file.h"
#include "tools/fontlib/font_source.h"
#include "tools/fontlib/input_file.h"
#include "tools/fontlib/palette_source.h"
#include "tools/fontlib/sheet_png.h"
#include "tools/scrollkit/font_paths.h"
#include "tools/scrollkit/help_format.h"
#include "tools/scrollkit/palette_info.h"
#include "tools/scrollkit/usage.h"
#include "tools/shared/failure.h"
#include "tools/shared/input_file.h"
#include "tools/shared/output_files.h"
#include "vpc/base/exit_status.h"

namespace scrollkit {

namespace {

constexpr int kFailure = vpc::exit_status::kFileFailed;

// Everything written to standard output has to have reached it. errno still
// holds the reason of the write that failed (nothing runs after it that sets it).
void FlushStandardOutputOrFail() {
  // The stream stays failed once any earlier write to it has failed, so one call at the end of a
  // command covers all its output.
  if (std::cout.flush()) return;
  const int reason = errno;
  throw tools::Failure(std::string("cannot write standard output: ") +
                       (reason != 0 ? std::strerror(reason) : "the output was cut short"));
}

// ReadPalette sees only bytes and cannot name the file, so its failure is caught here and thrown
// again with the path in front.
fontlib::Palette ReadPaletteOrFail(const std::string& path) {
  const std::vector<std::uint8_t> bytes = tools::ReadInputFile(path, fontlib::kPaletteInput).bytes;
  try {
    return fontlib::ReadPalette(bytes);
  } catch (const tools::Failure& failure) {
    throw tools::Failure(path + ": " + failure.what());
  }
}

// A font that loads only partly is no source for a sheet or a decompile.
fontlib::FontFile ReadWholeFontOrFail(const std::string& path) {
  fontlib::FontReadResult read =
      fontlib::ReadFont(tools::ReadInputFile(path, fontlib::kFontInput).bytes);
  // ReadFont reports damage beside the records it could read instead of throwing. RunInfo makes
  // use of that and lists those records; here any damage ends the command before something is
  // drawn or written from half a font.
  if (read.damage) {
    throw tools::Failure(path + ": damaged at offset " +
                         std::to_string(read.damage->record_offset) + ": " + read.damage->what +
                         " (run 'scrollkit font info " + path + "')");
  }
  // The move is needed: a member of a local object is not moved by a plain return, and all the
  // glyph records would be copied.
  return std::move(read.font);
}

// Right-aligns text in a column: "32" at width 6 gets four spaces in front. Text as wide as the
// column or wider comes back whole, and the comparison keeps the unsigned subtraction from
// wrapping to a huge count.
std::string Padded(const std::string& text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

void RunPaletteInfo(const std::string& path) {
  const tools::InputFile file = tools::ReadInputFile(path, fontlib::kPaletteInput);
  // The report is printed and flushed before the failure is thrown, so the user has the details of
  // an unusable palette as well as the error.
  const std::optional<std::string> unusable = ReportPalette(std::cout, path, file);
  FlushStandardOutputOrFail();
  if (unusable) throw tools::Failure(*unusable);
}

void RunInfo(const std::string& path) {
  // Only the name decides here, not the content: a palette under another extension is read as a
  // font, which the hint at the end of this function allows for.
  if (HasPaletteExtension(path)) return RunPaletteInfo(path);
  const std::vector<std::uint8_t> bytes = tools::ReadInputFile(path, fontlib::kFontInput).bytes;
  const fontlib::FontReadResult read = fontlib::ReadFont(bytes);
  const fontlib::FontFile& font = read.font;
  std::cout << path << ": " << bytes.size() << " bytes\n";
  if (bytes.size() < fontlib::kSignatureBytes) {
    std::cout << "signature: only " << bytes.size()
              << " of 20 bytes; the loaders find no glyph records\n";
  } else {
    // The length compared is that of the font's own signature. An unusual one is merely reported,
    // because the records after it are read all the same.
    const bool usual =
        std::equal(font.signature.begin(), font.signature.end(), fontlib::kFontSignature.begin());
    std::cout << "signature: "
              << (usual ? "the usual 20 bytes" : "20 other bytes (readers skip them)") << "\n";
  }
  std::cout << "offset  code  char   size\n";
  // Offset of the latest record seen for each code. The table spans all 256 byte values, not just
  // 32..93, because codes outside the font's range are stored in it too.
  std::array<std::optional<std::size_t>, 256> seen_at{};
  int widest = 0;
  int tallest = 0;
  for (const fontlib::GlyphRecord& record : font.records) {
    std::string note;
    if (record.code < fontlib::kFirstCode || record.code > fontlib::kLastCode) {
      note = "  (outside 32..93: no table entry)";
    } else if (seen_at[record.code]) {
      note = "  (replaces the record at offset " + std::to_string(*seen_at[record.code]) + ")";
    }
    seen_at[record.code] = record.offset;
    // Both arguments of std::max must have one type, so the record's size is widened to int first.
    widest = std::max(widest, int{record.width});
    tallest = std::max(tallest, int{record.height});
    std::cout << Padded(std::to_string(record.offset), 6) << Padded(std::to_string(record.code), 6)
              << Padded(record.code == 32 ? "space" : fontlib::CodeCharacter(record.code), 6)
              << Padded(std::to_string(record.width) + "x" + std::to_string(record.height), 7)
              << note << "\n";
  }
  std::string missing;
  int loaded = 0;
  // Counts distinct codes, so a code with three records adds one to loaded but three to the record
  // total printed below. A missing code is listed by number, with its character in brackets when
  // it has one, as in " 65(A)".
  for (int code = fontlib::kFirstCode; code <= fontlib::kLastCode; ++code) {
    if (seen_at[static_cast<std::size_t>(code)]) {
      ++loaded;
    } else {
      missing += " " + std::to_string(code);
      const std::string shown = fontlib::CodeCharacter(static_cast<std::uint8_t>(code));
      if (!shown.empty()) missing += "(" + shown + ")";
    }
  }
  std::cout << font.records.size() << " records; " << loaded << " of the 62 codes 32..93";
  if (!missing.empty()) std::cout << "; missing:" << missing;
  std::cout << "\nwidest " << widest << " columns, tallest " << tallest << " rows\n";
  if (read.damage) {
    std::cout << "damaged at offset " << read.damage->record_offset << " (file ends at "
              << read.damage->cut_offset << "): " << read.damage->what << "\n";
  }
  // The listing must be out before the damage is thrown: the records ahead of the bad offset are
  // what a font maker needs to find the spot.
  FlushStandardOutputOrFail();
  if (read.damage) {
    tools::Failure damaged(path + " is damaged at offset " +
                               std::to_string(read.damage->record_offset) + ": " +
                               read.damage->what + "; the demos stop there with run-time error 100",
                           kFailure);
    // The hint appears only for a damaged file of exactly the palette size; a font that reads
    // whole at that size is left alone.
    if (bytes.size() == fontlib::kPaletteBytes) {
      damaged.WithHint("scrollkit font: " + path +
                       " has 768 bytes, the size of a palette file: if it is one, name it .PAL");
    }
    throw damaged;
  }
}

void RunSheet(const std::string& font_path, const std::string& palette_path,
              const std::string& output, int scale, int columns) {
  // The font is read before the palette is looked for, so a damaged font is reported first even
  // when the palette is missing too.
  const fontlib::FontFile font = ReadWholeFontOrFail(font_path);
  // Without a palette named, the one of the same name beside the font.
  const std::string beside = PaletteBeside(font_path);
  // The file beside the font is probed only when no palette was named. The probe asks just whether
  // it exists; whether it can be read and parsed shows when it is loaded below.
  if (palette_path.empty() && access(beside.c_str(), F_OK) != 0) {
    throw tools::Failure("no palette named, and no " + beside +
                         " beside the font; name one: scrollkit font sheet " + font_path +
                         " FILE.PAL -o " + output);
  }
  const std::string palette_used = palette_path.empty() ? beside : palette_path;
  // Checks the palette really used, so one picked by default is protected from being overwritten
  // just like a named one.
  tools::RefuseOutputOntoInput({output}, {font_path, palette_used});
  const fontlib::Palette palette = ReadPaletteOrFail(palette_used);
  int tallest = 0;
  for (const auto& record : font.records) tallest = std::max(tallest, int{record.height});
  fontlib::SheetOptions options;
  // Zero means that --scale was not given. The default goes by the tallest glyph: 20 rows are
  // drawn at 3x, 21 rows at 2x.
  options.scale = scale > 0 ? scale : (tallest <= 20 ? 3 : 2);
  options.columns = columns;
  // Without a slash find_last_of gives npos, and adding 1 wraps it to 0, so the whole path is the
  // name; "fonts/A.GLY" gives "A.GLY".
  const std::string name = font_path.substr(font_path.find_last_of('/') + 1);
  options.title = name + ": " + std::to_string(font.records.size()) + " glyphs, up to " +
                  std::to_string(tallest) + " rows, shown " + std::to_string(options.scale) + "x";
  // Drawn and written a band at a time: a large font's sheet is never whole.
  std::string error;
  if (!fontlib::WriteSheetPng(output, fontlib::ContactSheet(font, palette, options), error)) {
    throw tools::Failure(error);
  }
}

void RunDecompile(const std::string& font_path, const std::string& palette_path,
                  const std::string& output, const std::string& palette_output) {
  // "-" stands for standard output, not a file of that name, so it is blanked before the paths are
  // compared.
  tools::RefuseOutputOntoInput({output == "-" ? "" : output, palette_output},
                               {font_path, palette_path});
  const fontlib::FontFile font = ReadWholeFontOrFail(font_path);
  std::optional<fontlib::Palette> palette;
  if (!palette_path.empty()) palette = ReadPaletteOrFail(palette_path);
  // Tested before any output is produced, and the dereference of palette at the end of this
  // function relies on it.
  if (!palette_output.empty() && !palette)
    throw tools::Failure("--palette-out needs a palette file");
  const std::string source = fontlib::FontSource(font, palette);
  if (output.empty() || output == "-") {
    // Flushed before the palette source is written, so a broken pipe or full disk is reported and
    // no palette file follows it.
    std::cout << source;
    FlushStandardOutputOrFail();
  } else {
    tools::WriteFile(output, source);
  }
  if (!palette_output.empty()) tools::WriteFile(palette_output, fontlib::PaletteSource(*palette));
}

void RunCompile(const std::string& source_path, const std::string& output_path) {
  const std::vector<std::uint8_t> text_bytes =
      tools::ReadInputFile(source_path, fontlib::kSourceInput).bytes;
  const std::string text(text_bytes.begin(), text_bytes.end());
  // A path named with -o is taken as given; otherwise the name is worked out from the source's
  // path and its text.
  const std::string output = output_path.empty() ? CompiledPathFor(source_path, text) : output_path;
  tools::RefuseOutputOntoInput({output}, {source_path});
  std::vector<std::uint8_t> bytes;
  try {
    // The output's extension picks the parser, whatever the source is called: with -o X.PAL the
    // text is parsed as a palette source.
    if (HasPaletteExtension(output)) {
      const fontlib::Palette palette = fontlib::ParsePaletteSource(text);
      bytes.assign(palette.begin(), palette.end());
    } else {
      bytes = fontlib::FontBytes(fontlib::ParseFontSource(text));
    }
  } catch (const fontlib::SourceError& error) {
    // SourceError tells what is wrong in the text but not in which file, so the path is added
    // here.
    throw tools::Failure(source_path + ": " + error.what());
  }
  // Reached only after the whole source has been parsed and turned into bytes, so an error in it
  // leaves an existing output untouched.
  tools::WriteFile(output, bytes);
  // The path is announced only when it was chosen here; a user who gave -o already knows it.
  if (output_path.empty()) {
    std::cout << "wrote " << output << " (" << bytes.size() << " bytes)\n";
    FlushStandardOutputOrFail();
  }
}

}  // namespace

void AddFontCommand(CLI::App& app) {
  CLI::App* font = app.add_subcommand(
      "font", "Tools for font makers: list, draw, decompile and compile .GLY and .PAL files");
  // Exactly one subcommand has to be given, which is what lets all of them share a single set of
  // options.
  font->require_subcommand(1);
  // Set before the subcommands are added: they take them over.
  font->formatter(PlainHelpFormatter());
  font->set_help_flag("-h,--help", "show this help and end");
  font->footer(FileToolExitStatus() +
               "\nRun 'scrollkit font COMMAND --help' for a command's options.");

  // One record serves all four subcommands, so a field's meaning depends on the command: font_path
  // holds the text source for compile. An empty string or a scale of 0 means that the option was
  // not given.
  struct Options {
    std::string font_path;
    std::string palette_path;
    std::string output;
    std::string palette_output;
    int scale = 0;
    int columns = 8;
  };
  // The parser writes into this record and the callbacks read it after this function has returned,
  // so each callback holds a share that keeps it alive.
  auto options = std::make_shared<Options>();

  CLI::App* info = font->add_subcommand(
      "info",
      "List each record (offset, code, character, size); a damaged file is named with "
      "the offset and what is missing, and the exit status is 1. A .PAL file is reported as "
      "a palette");
  info->add_option("FILE.GLY", options->font_path, "font file (or palette file)")->required();
  info->callback(Guarded("font", [options] { RunInfo(options->font_path); }));

  CLI::App* sheet = font->add_subcommand(
      "sheet",
      "Draw a contact sheet: every glyph enlarged with its code and character, in the "
      "palette's colours, and the palette");
  sheet->add_option("FILE.GLY", options->font_path, "font file")->required();
  sheet->add_option("FILE.PAL", options->palette_path,
                    "palette file (default: the .PAL of the same name beside the font)");
  sheet->add_option("-o,--output", options->output, "PNG file to write")
      ->required()
      ->type_name("FILE.png");
  // The range starts at 1, which leaves 0 free to mean "choose by the font's height" in RunSheet.
  sheet
      ->add_option("--scale", options->scale,
                   "pixels per glyph pixel, 1..16 (default 3 for fonts up to 20 rows, else 2)")
      ->type_name("N")
      ->check(WholeNumber(1, 16));
  sheet->add_option("--columns", options->columns, "glyphs per row, 1..64 (default 8)")
      ->type_name("N")
      ->check(WholeNumber(1, 64));
  sheet->callback(Guarded("font", [options] {
    RunSheet(options->font_path, options->palette_path, options->output, options->scale,
             options->columns);
  }));

  CLI::App* decompile = font->add_subcommand(
      "decompile",
      "Write a font file back as its text source (compiling that source gives the "
      "same bytes); with a palette the keys follow brightness");
  decompile->add_option("FILE.GLY", options->font_path, "font file")->required();
  decompile->add_option("FILE.PAL", options->palette_path, "palette file (optional)");
  decompile
      ->add_option("-o,--output", options->output,
                   "font source to write (default, or '-': standard output)")
      ->type_name("SOURCE");
  decompile
      ->add_option("--palette-out", options->palette_output,
                   "also write the palette's text source here")
      ->type_name("SOURCE");
  decompile->callback(Guarded("font", [options] {
    RunDecompile(options->font_path, options->palette_path, options->output,
                 options->palette_output);
  }));

  CLI::App* compile = font->add_subcommand(
      "compile",
      "Compile a font source into a .GLY file, or a palette source into a .PAL file "
      "(chosen by the output's extension)");
  compile->add_option("SOURCE", options->font_path, "font or palette text source")->required();
  compile
      ->add_option("-o,--output", options->output,
                   "FILE.GLY or FILE.PAL (default: beside the source, NAME.gly.txt -> NAME.GLY, "
                   "NAME.pal.txt -> NAME.PAL)")
      ->type_name("FILE");
  compile->callback(
      Guarded("font", [options] { RunCompile(options->font_path, options->output); }));
}

}  // namespace scrollkit
