// SPDX-License-Identifier: MIT
#include "tools/scrollkit/font_interchange_command.h"

#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>

#include "tools/fontlib/font_file.h"
#include "tools/interchange/bmfont.h"
#include "tools/interchange/font_export.h"
#include "tools/interchange/font_import.h"
#include "tools/interchange/format_error.h"
#include "tools/interchange/png_image.h"
#include "tools/scrollkit/font_paths.h"
#include "tools/scrollkit/help_format.h"
#include "tools/scrollkit/interchange_cli.h"
#include "tools/scrollkit/usage.h"
#include "tools/shared/input_file.h"
#include "tools/shared/output_files.h"
#include "tools/showlib/show_file.h"
#include "vpc/base/exit_status.h"

namespace scrollkit {

namespace {

// Converts fonts to and from the BMFont format, and imports PNG sheets of equal cells. Both
// commands fill one Options record; RunExport or RunImport then reads the input, has the
// interchange library convert it in memory, prints its warnings and checks the output paths
// against the inputs. Only after that are the results staged in an OutputBatch and committed
// together, so a conversion that fails writes nothing. Errors of the library are rethrown as
// tools::Failure with the exit status for interchange failures.
const std::string kCommand = "font";

// Shared by both commands, which use different parts of it; font_path is the font for export, but
// the descriptor or picture for import. Empty strings and bits of 0 mean that the option was not
// given.
struct Options {
  std::string font_path;
  std::string palette_path;
  std::string output;
  bool rgba = false;
  bool xml = false;
  std::string palette_output;
  std::string match_palette;
  int bits = 0;
  std::string grid;
  int first_code = fontlib::kFirstCode;
  std::string widths = "cell";
  bool allow_outside = false;
};

// What export writes without -o: the font's name with .fnt, beside it.
std::string DescriptorBeside(const std::string& font_path) {
  const std::size_t slash = font_path.find_last_of('/');
  const std::size_t dot = font_path.find_last_of('.');
  // A dot counts as the start of an extension only after the last slash. In "my.fonts/A" the dot
  // is at 2 and the slash at 8, so the whole path is kept and the result is "my.fonts/A.fnt";
  // "my.fonts/A.GLY" gives the same.
  const std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                               ? font_path
                               : font_path.substr(0, dot);
  return stem + ".fnt";
}

// Takes its own copy of the options, because the default palette and output paths are filled into
// it below.
void RunExport(Options options) {
  // Without a palette named, the one of the same name beside the font, as `font sheet` takes.
  if (options.palette_path.empty()) {
    options.palette_path = PaletteBeside(options.font_path);
    if (access(options.palette_path.c_str(), F_OK) != 0)
      throw tools::Failure("no palette named, and no " + options.palette_path +
                               " beside the font; name one: scrollkit font export " +
                               options.font_path + " FILE.PAL",
                           vpc::exit_status::kInterchangeFailure);
  }
  if (options.output.empty()) options.output = DescriptorBeside(options.font_path);
  const fontlib::FontReadResult read =
      fontlib::ReadFont(tools::ReadFileBytes(options.font_path, tools::kAnyInput));
  // A font that reads only in part is refused, since its export would silently lack the glyphs
  // after the damage.
  if (read.damage)
    throw tools::Failure(options.font_path + ": damaged at offset " +
                             std::to_string(read.damage->record_offset) + ": " + read.damage->what,
                         vpc::exit_status::kInterchangeFailure);
  const std::vector<std::uint8_t> palette_bytes =
      tools::ReadFileBytes(options.palette_path, tools::kAnyInput);
  fontlib::Palette palette{};
  try {
    palette = fontlib::ReadPalette(palette_bytes);
  } catch (const tools::Failure& failure) {
    throw tools::Failure(options.palette_path + ": " + failure.what(),
                         vpc::exit_status::kInterchangeFailure);
  }

  interchange::ExportOptions export_options;
  // Both names come from the descriptor's path, not the font's, so exporting one font under two
  // output names gives two sets of pages that do not overwrite each other.
  export_options.face = StemPart(options.output);
  export_options.page_stem = StemPart(options.output);
  export_options.rgba = options.rgba;
  interchange::ExportedFont exported;
  try {
    exported = interchange::ExportFont(read.font, palette, export_options);
  } catch (const interchange::FormatError& failure) {
    throw tools::Failure(failure.what(), vpc::exit_status::kInterchangeFailure);
  }
  for (const std::string& warning : exported.warnings) Warn(kCommand, warning);
  const std::string descriptor = options.xml ? interchange::WriteBmFontXml(exported.descriptor)
                                             : interchange::WriteBmFontText(exported.descriptor);
  // Pages first, in their own order, then the descriptor: the staging loop below uses the same
  // index for outputs and pages. The pages go into the descriptor's folder.
  std::vector<std::string> outputs;
  for (const interchange::ExportedPage& page : exported.pages)
    outputs.push_back(FolderPart(options.output) + page.file);
  outputs.push_back(options.output);
  // All the paths are compared before the first is staged, the pages included, as their names were
  // made by the export and not typed by the user.
  tools::RefuseOutputOntoInput(outputs, {options.font_path, options.palette_path});
  // The descriptor refers to its pages by file name, so they are committed as one batch; a new
  // descriptor beside old pages would describe the wrong pictures.
  tools::OutputBatch batch;
  for (std::size_t i = 0; i < exported.pages.size(); ++i)
    batch.Stage(outputs[i], exported.pages[i].png);
  batch.Stage(options.output, descriptor);
  batch.Commit();
  // The summary names the first page, so it counts on the export having made at least one.
  std::cout << options.output << ": " << exported.descriptor.chars.size() << " characters on "
            << exported.pages.size() << (exported.pages.size() == 1 ? " page" : " pages") << " ("
            << exported.pages[0].file << ", " << exported.descriptor.common.scale_w << "x"
            << exported.descriptor.common.scale_h << (options.rgba ? " RGBA" : " indexed") << ")\n";
}

// Turns "16x16" into two numbers: the x is at 2, so the parts are the characters before it and
// those from 3 on. The code range and the width choice were checked by the option parser, but the
// grid arrives here as raw text.
interchange::SheetGrid ParseGrid(const Options& options) {
  interchange::SheetGrid grid;
  const std::size_t x = options.grid.find_first_of("xX");
  // Only digits pass, so signs, spaces and a second x as in "16x16x2" are usage errors. An empty
  // part, as in "16x", is caught before std::stoi could throw on it, and three digits at most keep
  // the value far from overflow.
  const auto number = [&](std::string_view text) -> int {
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string_view::npos)
      throw UsageFailure("font import",
                         "--grid " + options.grid + ": use WIDTHxHEIGHT, e.g. 16x16");
    return std::stoi(std::string(text));
  };
  if (x == std::string::npos)
    throw UsageFailure("font import", "--grid " + options.grid + ": use WIDTHxHEIGHT, e.g. 16x16");
  grid.cell_width = number(std::string_view(options.grid).substr(0, x));
  grid.cell_height = number(std::string_view(options.grid).substr(x + 1));
  grid.first_code = options.first_code;
  grid.auto_widths = options.widths == "auto";
  return grid;
}

// Judges by content, so the file's extension does not matter. The length is tested first, which
// keeps the indexing inside a very short or empty file.
bool IsPng(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' &&
         bytes[3] == 'G';
}

void RunImport(const Options& options) {
  const std::vector<std::uint8_t> input = tools::ReadFileBytes(options.font_path, tools::kAnyInput);
  // Every file the import reads: an output may be none of them.
  std::vector<std::string> inputs{options.font_path, options.match_palette};
  interchange::ImportOptions import_options;
  if (!options.match_palette.empty())
    import_options.palette = interchange::ToPackPalette(
        ReadPaletteFileOrFail(options.match_palette, options.bits).table);
  // Settled from the output's name before any picture is converted. It holds a value exactly when
  // --palette-out was given, and the staging and the summary below test it for that.
  std::optional<interchange::PaletteFormat> palette_format;
  if (!options.palette_output.empty())
    palette_format = OutputPaletteFormat("font import", options.palette_output, "");

  interchange::ImportedFont imported;
  try {
    if (IsPng(input)) {
      // A picture alone does not tell where its glyphs are, so a sheet needs the grid; a
      // descriptor carries that itself, and a grid given with one is refused below instead of
      // being ignored.
      if (options.grid.empty())
        throw UsageFailure(
            "font import",
            options.font_path + " is a PNG picture: give --grid WxH for a sheet of cells");
      imported = interchange::ImportSheet(input, ParseGrid(options), import_options);
    } else {
      if (!options.grid.empty())
        throw UsageFailure("font import",
                           "--grid is for PNG sheets; " + options.font_path + " is no PNG picture");
      const interchange::BmReadResult read = interchange::ReadBmFont(input);
      const std::string folder = FolderPart(options.font_path);
      // A descriptor from elsewhere reaches only the pictures beside it.
      const auto load_page = [&](const std::string& file) {
        std::string path = file;
        for (char& c : path) c = c == '\\' ? '/' : c;  // names written on Windows
        // A relative name counts from the descriptor's folder, not the current one: "img\p.png" in
        // "fonts/a.fnt" is noted as "fonts/img/p.png".
        if (!path.starts_with('/')) path = folder + path;
        inputs.push_back(path);
        return showlib::ReadDescriptorPage(options.font_path, file, options.allow_outside);
      };
      imported = interchange::ImportBmFont(read.font, load_page, import_options);
    }
  } catch (const interchange::FormatError& error) {
    throw tools::Failure(options.font_path + ": " + error.what(),
                         vpc::exit_status::kInterchangeFailure);
  } catch (const interchange::FileError& error) {
    throw tools::Failure(options.font_path + ": " + error.what(),
                         vpc::exit_status::kInterchangeFailure);
  }
  for (const std::string& warning : imported.warnings) Warn(kCommand, warning);
  // The .GLY holds colour numbers but no colours. When the palette was made up during the import
  // and is not being saved, nothing else records what those numbers mean, hence the warning.
  if (imported.origin == interchange::PaletteOrigin::kPictureColours &&
      options.palette_output.empty())
    Warn(kCommand,
         "the glyphs' colour numbers refer to a palette made from the picture's colours; "
         "write it with --palette-out FILE.PAL");

  // This has to come after the import, because only then does inputs hold the descriptor's
  // pictures as well.
  tools::RefuseOutputOntoInput({options.output, options.palette_output}, inputs);
  // The font and its palette are a pair: put in place together or not at all.
  tools::OutputBatch batch;
  batch.Stage(options.output, fontlib::FontBytes(imported.font));
  if (palette_format) {
    batch.Stage(options.palette_output,
                interchange::WritePalette(interchange::FromPackPalette(imported.palette),
                                          *palette_format, StemPart(options.palette_output)));
  }
  batch.Commit();
  std::cout << options.output << ": " << imported.font.records.size() << " glyphs";
  if (palette_format) std::cout << "; palette " << options.palette_output;
  std::cout << "\n";
}

}  // namespace

// Extends a font command that already exists, which is why its description is replaced by one that
// also mentions export and import.
void AddFontInterchangeCommands(CLI::App& font) {
  font.description(
      "Tools for font makers: list, draw, decompile and compile .GLY and .PAL files, and "
      "export and import BMFont files and PNG sheets");
  // The parser writes into this record after this function has returned; the shares held by the
  // two callbacks keep it alive until then.
  auto options = std::make_shared<Options>();

  CLI::App* out = font.add_subcommand(
      "export",
      "Write an AngelCode BMFont: a text descriptor (or XML with --xml) and a PNG page "
      "NAME_0.png beside it, an 8-bit palette picture with the font's palette and entry 0 "
      "transparent (RGBA with --rgba). Glyphs hang from the line's top (yoffset 0) and "
      "advance by their width and one gap column, as in the demos.");
  out->add_option("FONT.GLY", options->font_path, "font file")->required();
  out->add_option("FONT.PAL", options->palette_path,
                  "the font's palette (default: the .PAL of the same name beside the font)");
  out->add_option("-o,--output", options->output,
                  "descriptor to write (default: the font's name with .fnt, beside it)")
      ->type_name("NAME.fnt");
  out->add_flag("--rgba", options->rgba, "write an RGBA page for engines that want one");
  out->add_flag("--xml", options->xml, "write the descriptor in BMFont's XML form");
  out->footer(ComponentFormulaHelp());
  out->callback(Guarded("font", [options] { RunExport(*options); }));

  CLI::App* in = font.add_subcommand(
      "import",
      "Make a .GLY from a BMFont descriptor (text, XML or binary, told from the content; "
      "the Windows .FNT font format is refused) with its PNG pages, or from a PNG sheet of "
      "equal cells in code order (--grid). Palette pages keep their colour numbers; RGBA "
      "pages are matched to --palette, or to the palette an RGBA export carries, or to a "
      "palette made of their colours (the nearest of 256 when there are more, with a warning "
      "saying how many pixels moved).");
  in->add_option("INPUT", options->font_path, "NAME.fnt or SHEET.png")->required();
  in->add_option("-o,--output", options->output, "font file to write")
      ->required()
      ->type_name("FONT.GLY");
  in->add_option("--palette-out", options->palette_output,
                 "also write the glyphs' palette (.PAL, .gpl, .act or .hex by its name)")
      ->type_name("FILE");
  in->add_option("--palette", options->match_palette,
                 "match the pictures' colours to this palette (any format palette convert reads)")
      ->type_name("FILE");
  // With 6 and 8 the only accepted values, the 0 that remains without the option cannot be
  // mistaken for a choice.
  in->add_option("--bits", options->bits, "what a raw 768-byte --palette holds: 6 or 8")
      ->type_name("6|8")
      ->check(CLI::IsMember({6, 8}).description(""));
  // Kept as text and taken apart by ParseGrid when the command runs, so a malformed size is
  // reported there as a usage error.
  in->add_option("--grid", options->grid, "a sheet's cell size WIDTHxHEIGHT (each 1..255)")
      ->type_name("WxH");
  in->add_option("--first", options->first_code, "the code of a sheet's first cell (default 32)")
      ->type_name("CODE")
      ->check(WholeNumber(0, 255));
  // Only these two words get through, so ParseGrid can compare with "auto" and treat anything else
  // as "cell".
  in->add_option("--widths", options->widths,
                 "cell: every glyph a whole cell wide (default); auto: up to the rightmost "
                 "drawn column, a blank space half a cell")
      ->type_name("cell|auto")
      ->check(CLI::IsMember({"cell", "auto"}).description(""));
  // The option's name comes from showlib, whose page reader applies the rule, so the spelling is
  // kept in one place.
  in->add_flag(std::string(showlib::kAllowOutsideOption), options->allow_outside,
               "Let the descriptor name page pictures outside its own folder: only for a "
               "descriptor you trust");
  in->footer(ComponentFormulaHelp());
  in->callback(Guarded("font", [options] { RunImport(*options); }));
}

}  // namespace scrollkit
