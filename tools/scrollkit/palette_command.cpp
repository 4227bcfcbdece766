// SPDX-License-Identifier: MIT
#include "tools/scrollkit/palette_command.h"

#include <iostream>
#include <memory>
#include <string>

#include "tools/interchange/palette_formats.h"
#include "tools/interchange/palette_picture.h"
#include "tools/interchange/png_image.h"
#include "tools/scrollkit/help_format.h"
#include "tools/scrollkit/interchange_cli.h"
#include "tools/scrollkit/usage.h"
#include "tools/shared/output_files.h"

namespace scrollkit {

namespace {

// Converts a palette file to another format, or draws it as a PNG of numbered swatches.
// AddPaletteCommand registers the two subcommands over one shared set of options, and their
// callbacks pass the fields on to RunConvert and RunShow. Both refuse an output that is the input
// before they read, and they write only when all bytes are ready, so a failed read leaves an
// existing output as it was. What a conversion loses is told as a warning and does not stop it.
const std::string kCommand = "palette";

// For the output line: why a raw palette was read as 6-bit, when its name decided.
std::string ByNameNote(const interchange::ReadPaletteResult& read) {
  // The note brings its own separator, so callers can append the result without a test; it is
  // empty when the name decided nothing.
  return read.six_bit_by_name ? "; " + std::string(interchange::kSixBitByNameNote) : "";
}

void RunConvert(const std::string& input, const std::string& output, int bits,
                const std::string& format_name) {
  // The output format is settled first, from --format or the output's name, so a problem with
  // either shows up before the input is read.
  const interchange::PaletteFormat format = OutputPaletteFormat(kCommand, output, format_name);
  tools::RefuseOutputOntoInput({output}, {input});
  const interchange::ReadPaletteResult read = ReadPaletteFileOrFail(input, bits);
  const std::size_t count = read.table.colours.size();
  const bool fixed_size = format == interchange::PaletteFormat::kPack ||
                          (format == interchange::PaletteFormat::kAct && count == 256);
  // A 16-colour palette written as the pack's .PAL, for example, gives a warning that entries
  // 16..255 are black.
  if (count < interchange::kMaxColours && fixed_size)
    Warn(kCommand, input + " has " + std::to_string(count) + " colours; entries " +
                       std::to_string(count) + "..255 are black");
  // The test asks whether there is a transparent entry, not which one, so entry 0 is reported as
  // well. Only .act output keeps the entry and needs no warning.
  if (read.table.transparent && format != interchange::PaletteFormat::kAct)
    Warn(kCommand, "the transparent entry " + std::to_string(*read.table.transparent) + " of " +
                       input + " is not kept: " + interchange::FormatLabel(format) +
                       " has no transparent entry");
  const std::vector<std::uint8_t> bytes =
      interchange::WritePalette(read.table, format, StemPart(output));
  tools::WriteFile(output, bytes);
  std::cout << input << " (" << interchange::FormatLabel(read.format) << ", " << count << " colours"
            << ByNameNote(read) << ") -> " << output << " (" << interchange::FormatLabel(format)
            << ")\n";
}

void RunShow(const std::string& input, const std::string& output, int bits) {
  tools::RefuseOutputOntoInput({output}, {input});
  const interchange::ReadPaletteResult read = ReadPaletteFileOrFail(input, bits);
  // The swatches are drawn from the table as ToPackPalette returns it, not from the components as
  // the file gave them.
  const vpc::Picture picture =
      interchange::DrawPaletteSwatches(interchange::ToPackPalette(read.table));
  std::vector<std::uint8_t> rgba;
  // The picture has three bytes for each pixel and the PNG encoder takes four, so 6 bytes become
  // 8. The added alpha of 255 makes each pixel opaque.
  rgba.reserve(picture.rgb.size() / 3 * 4);
  for (std::size_t i = 0; i < picture.rgb.size(); i += 3)
    rgba.insert(rgba.end(), {picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2], 255});
  tools::WriteFile(output, interchange::EncodeRgbaPng(picture.width, picture.height, rgba, {}));
  std::cout << input << " (" << interchange::FormatLabel(read.format) << ByNameNote(read) << ") -> "
            << output << "\n";
}

}  // namespace

void AddPaletteCommand(CLI::App& app) {
  CLI::App* palette = app.add_subcommand(
      "palette", "Palettes in and out: the pack's .PAL and GIMP, JASC, RIFF, Adobe and .hex files");
  palette->require_subcommand(1);
  // Set before the subcommands are added: they take them over.
  palette->formatter(PlainHelpFormatter());
  palette->set_help_flag("-h,--help", std::string(kHelpFlagWords));
  palette->footer(FileToolExitStatus() +
                  "\nRun 'scrollkit palette COMMAND --help' for a command's options.");

  // Both subcommands can share these fields because just one of them runs in a call. A bits value
  // of 0 means that --bits was not given.
  struct Options {
    std::string input;
    std::string output;
    int bits = 0;
    std::string format;
  };
  auto options = std::make_shared<Options>();
  // Gives both subcommands the same --bits option. The check lets only 6 and 8 through, so the
  // readers see 0, 6 or 8. Its description is emptied because "6|8" already tells the choice in
  // the help.
  const auto add_bits = [&](CLI::App* command) {
    command
        ->add_option(
            "--bits", options->bits,
            "what a raw 768-byte input holds: 6 (the pack's .PAL) or 8 (an .act); "
            "needed only when its bytes are all 0..63 and its name is not .PAL, which is read "
            "as 6-bit")
        ->type_name("6|8")
        ->check(CLI::IsMember({6, 8}).description(""));
  };

  CLI::App* convert = palette->add_subcommand(
      "convert",
      "Convert IN to OUT. IN's format is told from its content: GIMP .gpl, JASC-PAL, RIFF PAL, "
      "a .hex list (RRGGBB lines, '#' optional), an .act of 772 bytes (count and transparent "
      "entry) or a raw 768-byte palette (6-bit .PAL or 8-bit .act). OUT's format comes from "
      "its name: .gpl, .act, .hex, and .PAL/.pal for the pack's 6-bit raw .PAL; --format "
      "chooses another (a JASC or RIFF .pal). JASC is written with CRLF line ends.");
  convert->add_option("IN", options->input, "palette to read")->required();
  convert->add_option("OUT", options->output, "palette to write")->required();
  add_bits(convert);
  convert
      ->add_option("--format", options->format, "OUT's format: pack, act, gpl, jasc, riff or hex")
      ->type_name("FORMAT");
  convert->footer(ComponentFormulaHelp());
  // The callback holds the shared pointer by value, since it runs during parsing, after this
  // function and its local names are gone.
  convert->callback(Guarded("palette", [options] {
    RunConvert(options->input, options->output, options->bits, options->format);
  }));

  CLI::App* show = palette->add_subcommand(
      "show", "Draw the 256 colours of a palette of any format as numbered swatches (PNG)");
  show->add_option("FILE", options->input, "palette to draw")->required();
  show->add_option("-o,--output", options->output, "PNG file to write")
      ->required()
      ->type_name("FILE.png");
  add_bits(show);
  show->callback(
      Guarded("palette", [options] { RunShow(options->input, options->output, options->bits); }));
}

}  // namespace scrollkit
