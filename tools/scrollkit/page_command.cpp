// SPDX-License-Identifier: MIT
#include "tools/scrollkit/page_command.h"
#include "tools/scrollkit/help_format.h"

#include <cstdint>
#include <iostream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tools/fontlib/font_file.h"
#include "tools/scrollkit/pack.h"
#include "tools/scrollkit/show_command.h"
#include "tools/scrollkit/usage.h"
#include "tools/shared/input_file.h"
#include "tools/shared/output_files.h"
#include "tools/shared/quoted_string.h"
#include "tools/showlib/show_file.h"
#include "vpc/base/exit_status.h"

namespace scrollkit {

namespace fs = std::filesystem;

namespace {

// The names the page's files take in its file system (/pack); no font of
// the pack is called so.
constexpr std::string_view kFontName = "SHOW.GLY";
constexpr std::string_view kPaletteName = "SHOW.PAL";
// Goes before the names in the "font" and "palette" fields of ShowJson; the keys of its "files"
// object are the bare names.
constexpr std::string_view kPackFolder = "/pack/";

// Filled by the command-line parser and read once by MakeShowPage. An empty output means the
// show's name with .html, and an empty site means the places of SiteCandidates.
struct PageOptions {
  std::string show;
  std::string output;
  std::string site;
  bool allow_outside = false;
};

// Turns each three bytes into four digits of six bits and fills up a short last group with '='.
// The single byte 0x41 makes the group 0x410000, whose first two digits are both number 16, so the
// result is "QQ==".
std::string Base64(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // The division rounds up to whole groups: 4 bytes give (4 + 2) / 3 = 2 groups, so 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    // The last group may hold one or two bytes; the tests on left keep the reads inside the span
    // and put zero bits in the gaps.
    const std::uint32_t group = std::uint32_t{bytes[i]} << 16 |
                                (left > 1 ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                (left > 2 ? std::uint32_t{bytes[i + 2]} : 0);
    out += kDigits[group >> 18 & 63];
    out += kDigits[group >> 12 & 63];
    out += left > 1 ? kDigits[group >> 6 & 63] : '=';
    out += left > 2 ? kDigits[group & 63] : '=';
  }
  return out;
}

// The characters are viewed as unsigned bytes, so one above 127 is not sign-extended when it is
// widened and shifted.
std::string Base64(std::string_view text) {
  return Base64(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A JSON string that is safe inside a <script> element as well.
std::string JsonString(std::string_view text) {
  return tools::QuotedString(text, tools::kJsonInScriptQuoting);
}

// A file the page is made of. The show was checked a moment ago; a file
// gone since is a failure of the data.
std::vector<std::uint8_t> ReadPageInput(const std::string& path) {
  try {
    return tools::ReadFileBytes(path, tools::kAnyInput);
  } catch (const tools::FileFailure& failure) {
    throw tools::Failure(failure.what(), vpc::exit_status::kBadData);
  }
}

// The show as the page's script takes it (web/site/page.js): the text lines
// and the files as base64, and the files' names for the kit.
std::string ShowJson(const std::string& name, const showlib::Show& show) {
  // Only the bytes the show was checked with: the font's records and the
  // 768 bytes of the palette, never more of a file than the programs read.
  const std::vector<std::uint8_t>& font =
      show.imported_font.empty() ? show.font_bytes : show.imported_font;
  // Here the choice hangs on the file's name: a palette file named by the show wins, and only
  // without one is the imported palette used.
  const std::vector<std::uint8_t>& palette =
      show.palette_file.empty() ? show.imported_palette : show.palette_bytes;
  std::string lines;
  for (const std::string& line : show.text_lines) {
    // An empty text line still adds its pair of quotes, so lines is empty only before the first
    // entry and the commas come out right, blank lines included.
    lines += (lines.empty() ? "" : ",") + JsonString(Base64(line));
  }
  std::string files;
  const auto add = [&](std::string_view file, const std::vector<std::uint8_t>& bytes) {
    // An empty file gets no entry. The path fields below use the same test, so they never name a
    // file that "files" does not hold.
    if (bytes.empty()) return;
    files += (files.empty() ? "" : ",") + JsonString(file) + ":" + JsonString(Base64(bytes));
  };
  add(kFontName, font);
  add(kPaletteName, palette);
  const auto path = [](bool present, std::string_view file) {
    return JsonString(present ? std::string(kPackFolder) + std::string(file) : std::string());
  };
  // The result is put into a script as a JavaScript value, so every text in it goes through
  // JsonString, and the font and palette paths are empty strings when there is no such file.
  return "{\"name\":" + JsonString(name) + ",\"effect\":" + JsonString(show.effect) +
         ",\"hasText\":" + (show.has_text ? "true" : "false") + ",\"lines\":[" + lines +
         "],\"files\":{" + files + "},\"font\":" + path(!font.empty(), kFontName) +
         ",\"palette\":" + path(!palette.empty(), kPaletteName) + "}";
}

// Builds the failure and leaves the throwing to the caller. The folders are listed as "(looked in
// A, B)", and the brackets are left out when there are none.
tools::Failure NoSite(const std::vector<fs::path>& looked) {
  std::string message = "no browser site to make the page from";
  if (!looked.empty()) {
    message += " (looked in";
    for (std::size_t i = 0; i < looked.size(); ++i)
      message += (i == 0 ? " " : ", ") + looked[i].string();
    message += ")";
  }
  return tools::Failure(message + ": build it with ./setup web, or name one with --site DIR",
                        vpc::exit_status::kNotFound);
}

// The effect's page in the site.
fs::path FindEffectPage(const PageOptions& options, const std::string& effect) {
  const std::string file = effect + ".html";
  std::error_code error;
  // A site given by --site is the only one tried. It never falls back to the usual places, so a
  // mistyped folder is reported instead of another site being used silently.
  if (!options.site.empty()) {
    const fs::path page = fs::path(options.site) / file;
    // The error_code form does not throw, so a path that cannot be examined counts as a page that
    // is not there and ends in one of the messages below.
    if (fs::is_regular_file(page, error)) return page;
    if (!fs::is_directory(options.site, error))
      throw tools::Failure("--site " + options.site + " is no folder", vpc::exit_status::kNotFound);
    throw tools::Failure(
        "the site " + options.site + " has no page " + file + ": build it again with ./setup web",
        vpc::exit_status::kNotFound);
  }
  const std::vector<fs::path> candidates = SiteCandidates();
  for (const fs::path& site : candidates) {
    if (fs::is_regular_file(site / file, error)) return site / file;
  }
  throw NoSite(candidates);
}

// Reads the effect's page whole and puts the show in place of its marker line. The page in the
// site is left as it is.
std::string MakePage(const fs::path& effect_page, const std::string& show_json) {
  const std::vector<std::uint8_t> bytes = ReadPageInput(effect_page.string());
  std::string page(bytes.begin(), bytes.end());
  const std::size_t at = page.find(kShowMarker);
  // The marker must occur exactly once. With none the page would play without the show, and with
  // two only the first would be replaced; the second search starts just after the first hit.
  if (at == std::string::npos || page.find(kShowMarker, at + 1) != std::string::npos) {
    throw tools::Failure(effect_page.string() +
                             " has no place for a show (a page of an older site?): build the "
                             "site again with ./setup web",
                         vpc::exit_status::kBadData);
  }
  // The new line declares the same constant as the marker did, so the rest of the page's script
  // finds it under the same name.
  page.replace(at, kShowMarker.size(), "const SCROLLKIT_SHOW = " + show_json + ";");
  return page;
}

void MakeShowPage(const PageOptions& options) {
  // The name is tested before any file is read, so a wrong argument ends as a usage error.
  if (!IsShowFile(options.show)) {
    throw UsageFailure("page", "the show's name must end in .show, not \"" + options.show + "\"");
  }
  const showlib::Show show =
      ReadShowOrExit(options.show, {.allow_files_outside = options.allow_outside});
  // The folder and the ending are dropped: shows/intro.show gives "intro", and the default output
  // intro.html lands in the current folder, not beside the show.
  const std::string name = fs::path(options.show).stem().string();
  const fs::path effect_page = FindEffectPage(options, show.effect);
  const std::string page = MakePage(effect_page, ShowJson(name, show));
  const std::string output = options.output.empty() ? name + ".html" : options.output;
  // This must come before WriteFile. The effect's page is on the list because -o could name it,
  // and writing there would destroy the site's page for later shows.
  tools::RefuseOutputOntoInput(
      {output}, {options.show, show.font_file, show.palette_file, effect_page.string()});
  try {
    tools::WriteFile(output, page);
  } catch (const tools::FileFailure& failure) {
    // A file failure while writing is the output's fault, so it gets another status than the
    // failures of ReadPageInput, which are about the data.
    throw tools::Failure(failure.what(), vpc::exit_status::kSoftware);
  }
  std::cout << "wrote " << output << " (" << show.effect << " from " << effect_page.string()
            << "): open it in a browser\n";
}

}  // namespace

std::vector<fs::path> SiteCandidates() {
  const PackLayout layout = FindPackLayout();
  std::vector<fs::path> sites;
  // Equal folders mean a build folder. A pack in /src/build has its site in /src/build-web/site.
  if (layout.programs == layout.data) {
    // A build folder (build/, build-asan/, ...): ./setup web builds the
    // site in build-web/ beside it.
    sites.push_back(layout.programs.parent_path() / "build-web" / "site");
  } else {
    sites.push_back(layout.data / "site");
  }
  return sites;
}

void AddPageCommand(CLI::App& app) {
  // The parser writes into these fields after this function has returned. The callback holds a
  // copy of the shared pointer and so keeps them alive until the command has run.
  auto options = std::make_shared<PageOptions>();
  CLI::App* command = app.add_subcommand(
      "page", "Make a show into a page of its own for a web browser (NAME.html, one file)");
  command->add_option("NAME.show", options->show, "The show file")->required();
  command->add_option("-o,--output", options->output, "The page to write (default: NAME.html)")
      ->type_name("FILE");
  command
      ->add_option("--site", options->site,
                   "The browser site to take the effect's page from (default: the one "
                   "./setup web builds)")
      ->type_name("DIR");
  AddAllowOutsideFlag(*command, options->allow_outside);
  command->footer(
      "The page plays the show as 'scrollkit run NAME.show' does; it needs the site that "
      "./setup web builds, but no Emscripten to make it.\n" +
      ExitStatusHelp("0 written; 64 a bad command line; 65 a mistake in the show or a file it "
                     "names; 70 the page cannot be written; 127 no site to make it from."));
  command->callback(Guarded("", [options] { MakeShowPage(*options); }));
}

}  // namespace scrollkit
