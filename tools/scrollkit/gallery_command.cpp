// SPDX-License-Identifier: MIT
#include "tools/scrollkit/gallery_command.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "tools/scrollkit/help_format.h"
#include "tools/scrollkit/launch.h"
#include "tools/scrollkit/pack.h"
#include "tools/scrollkit/usage.h"
#include "tools/shared/scratch_folder.h"
#include "vpc/base/exit_status.h"
#include "vpc/capture/picture.h"
#include "vpc/runner/keynames.h"

namespace scrollkit {

namespace fs = std::filesystem;

namespace {

// Ten seconds of a demo: retraces 1 to 701, the Space at the last.
constexpr std::uint64_t kDemoFrames = 701;
// The editor: leave the help screen, step through a few glyphs, paint,
// change the colour, rotate, the light view on and off, Escape.
constexpr const char* kEditorKeys =
    "Space PgDn PgDn PgUp Right Down Ins Right Ins F2 F2 Down Ins Ins F5 F8 F8 F9 PgDn F9 Esc";
// The name goes bare to glyedit as its argument; `.GLY` and `.PAL` are appended only to copy the
// two files.
constexpr const char* kEditorFont = "FONT000";

// One run of one program. An empty `gif_file` or `png_file` in `config.recording` means that
// picture is not wanted, and Take neither reports it nor looks for it.
struct Shot {
  std::string program;
  std::vector<std::string> args;
  vpc::RunnerConfig config;
  // The folder the program is started in, not where its pictures go. Output paths in `config` must
  // therefore be absolute.
  fs::path folder;
};

// Rounds to the nearest KiB: 1535 bytes give (1535 + 512) / 1024 = 1, 1536 give 2, and a file
// under 512 bytes shows as 0 KiB.
std::string SizeText(const fs::path& file) {
  std::error_code error;
  const auto bytes = fs::file_size(file, error);
  return error ? "missing" : std::to_string((bytes + 512) / 1024) + " KiB";
}

// Set when a picture could not be written: the gallery then ends with 70.
bool RecordingFailed = false;

// Runs one program headless; true when it ran and left its pictures.
bool Take(const PackLayout& layout, const Shot& shot) {
  const std::optional<fs::path> executable = FindProgram(layout, shot.program);
  if (!executable) {
    std::cout << shot.program << ": skipped, not built\n";
    // A program that is not built counts as success, so a partly built pack does not fail the
    // gallery.
    return true;
  }
  Launch launch;
  launch.executable = *executable;
  launch.args = shot.args;
  launch.folder = shot.folder;
  launch.config = shot.config;
  // Nonzero covers three cases: the program's own exit status, 128 plus the signal number that
  // ended it, and a start that failed.
  const int status = RunToEnd(launch);
  std::cout << shot.program << ":";
  bool ok = status == 0;
  for (const std::string& file : {shot.config.recording.gif_file, shot.config.recording.png_file}) {
    if (file.empty()) continue;
    std::cout << " " << fs::path(file).filename().string() << " (" << SizeText(file) << ")";
    // A zero status is not enough: each requested file must exist as well.
    ok = ok && fs::exists(file);
  }
  if (status != 0) std::cout << " exit status " << status;
  std::cout << "\n";
  // Kept apart from `ok` because it outlasts this call: one such status at any point decides how
  // the whole gallery ends.
  if (status == vpc::exit_status::kSoftware) RecordingFailed = true;
  return ok;
}

// A snapshot file of the dump as the machine state it shows.
std::optional<vpc::MachineState> ReadSnapshot(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes(vpc::kSnapshotBytes);
  // A missing file and a short one end alike here, since a read on a stream that did not open
  // fails too. Nothing is returned half filled.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
  vpc::MachineState state;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // The parts lie back to back: one mode byte, the video window, the DAC, then the text memory.
  // Each offset below is the sum of the sizes before it, so the order must match the writer of the
  // dump.
  state.mode = data[0];
  std::copy_n(data + 1, vpc::kWindowBytes, state.video.begin());
  std::copy_n(data + 1 + vpc::kWindowBytes, vpc::kDacBytes, state.dac.begin());
  std::copy_n(data + 1 + vpc::kWindowBytes + vpc::kDacBytes, vpc::kTextBytes, state.text.begin());
  return state;
}

// How much of the picture is not its most common colour: the still of a
// demo is its fullest frame, not one where the text has just gone by.
std::size_t LitPixels(const vpc::Picture& picture) {
  std::vector<std::uint32_t> colours(picture.rgb.size() / 3);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // Packs a pixel into one integer so that equal colours compare equal: red 1, green 2, blue 3
    // become 0x010203.
    colours[i] = std::uint32_t{picture.rgb[3 * i]} << 16 |
                 std::uint32_t{picture.rgb[3 * i + 1]} << 8 | picture.rgb[3 * i + 2];
  }
  // Sorting brings equal colours together, so the longest run below is the count of the most
  // common one. Six pixels sorted as 0 0 0 5 7 7 have a longest run of 3, and the result is 6 - 3
  // = 3. An empty picture gives 0.
  std::sort(colours.begin(), colours.end());
  std::size_t most = 0;
  for (std::size_t i = 0; i < colours.size();) {
    std::size_t j = i;
    while (j < colours.size() && colours[j] == colours[i]) ++j;
    most = std::max(most, j - i);
    i = j;
  }
  return colours.size() - most;
}

// Writes the fullest of every tenth frame of the dump as the still.
bool WriteStill(const fs::path& dump, const fs::path& png) {
  std::optional<vpc::Picture> best;
  std::size_t best_lit = 0;
  // Looks at frames 10, 20, ... 700, which is enough to find a full one without rendering all 701.
  for (std::uint64_t n = 10; n <= kDemoFrames; n += 10) {
    char name[32];
    // The name must match the dump's files, six digits with leading zeros: frame 10 is
    // `frame-000010.vga`.
    std::snprintf(name, sizeof name, "frame-%06llu.vga", static_cast<unsigned long long>(n));
    const std::optional<vpc::MachineState> state = ReadSnapshot(dump / name);
    // The first unreadable frame ends the search, but the best one found before it still becomes
    // the still.
    if (!state) break;
    vpc::Picture picture = vpc::RenderPicture(*state);
    const std::size_t lit = LitPixels(picture);
    // The strict comparison keeps the earliest of equally full frames. Testing `best` first
    // accepts frame 10 even when it is all one colour.
    if (!best || lit > best_lit) {
      best = std::move(picture);
      best_lit = lit;
    }
  }
  std::string error;
  if (!best) {
    std::cerr << "scrollkit: no frame of " << dump.string() << " for " << png.string() << "\n";
    return false;
  }
  if (!vpc::WritePng(png.string(), *best, error)) {
    std::cerr << "scrollkit: " << error << "\n";
    // Only a failed write sets this; a dump without frames just returns false, which leads to
    // status 1 instead.
    RecordingFailed = true;
    return false;
  }
  return true;
}

// Trouble with the output folder throws before anything is run. After that, a failure only clears
// `ok`, so the remaining programs still get their turn, and the exit status is settled at the end.
void Gallery(const std::string& dir) {
  if (fs::path(dir).is_relative() && !CurrentFolder()) {
    throw tools::Failure("cannot write into " + dir +
                             ": the current folder no longer exists; give an absolute path or "
                             "change into a folder that exists",
                         vpc::exit_status::kSoftware);
  }
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) {
    throw tools::Failure("cannot create " + dir + ": " + error.message(),
                         vpc::exit_status::kSoftware);
  }
  // The programs run in the data folder or a scratch folder, where a relative path would lead
  // somewhere else, so the output path is made absolute first.
  const fs::path out = fs::absolute(dir, error).lexically_normal();
  if (error) {
    throw tools::Failure("cannot find " + dir + ": " + error.message(),
                         vpc::exit_status::kSoftware);
  }
  const PackLayout layout = FindPackLayout();
  bool ok = true;

  vpc::RunnerConfig headless;
  headless.headless = true;
  for (const std::string_view demo : DemoNames()) {
    // Each demo gets its own dump folder because the frame names are the same for all. It must
    // live until WriteStill has read the frames.
    const tools::ScratchFolder dump("scrollkit-gallery");
    if (!dump.made()) {
      std::cerr << "scrollkit: " << demo << ": " << dump.error() << "\n";
      ok = false;
      continue;
    }
    Shot shot{std::string(demo), {}, headless, layout.data};
    shot.config.frames = kDemoFrames;
    shot.config.recording.gif_file = (out / (shot.program + ".gif")).string();
    shot.config.recording.dump_dir = dump.path().string();
    const fs::path still = out / (shot.program + ".png");
    if (!Take(layout, shot)) {
      ok = false;
    } else if (fs::exists(shot.config.recording.gif_file)) {
      // WriteStill stands left of `&&` so that it runs even when an earlier demo has already
      // cleared `ok`. The calls to Take below are ordered the same way.
      ok = WriteStill(dump.path(), still) && ok;
      std::cout << "  " << still.filename().string() << " (" << SizeText(still) << ")\n";
    }
  }

  Shot showtext{"showtext", {}, headless, layout.data};
  showtext.config.keys = vpc::ParseKeyList("Space").keys;
  showtext.config.recording.png_file = (out / "showtext.png").string();
  ok = Take(layout, showtext) && ok;

  // The editor writes its font back only on Alt+S, but works on a copy all
  // the same: the pack's files stay as they are.
  const tools::ScratchFolder scratch("scrollkit-gallery");
  // The editor starts in the scratch folder, so the bare font name finds the copy there and not
  // the pack's own file.
  Shot editor{"glyedit", {kEditorFont}, headless, scratch.path()};
  for (const char* ending : {".GLY", ".PAL"}) {
    // copy_file clears `error` when it succeeds, so going on after a failed first copy could hide
    // that failure behind a good second one.
    if (!scratch.made() || error) break;
    fs::copy_file(layout.data / (std::string(kEditorFont) + ending),
                  scratch.path() / (std::string(kEditorFont) + ending), error);
  }
  editor.config.keys = vpc::ParseKeyList(kEditorKeys).keys;
  editor.config.recording.gif_file = (out / "glyedit.gif").string();
  editor.config.recording.png_file = (out / "glyedit.png").string();
  // `error` was clear after the output path was resolved, so here it can only come from the
  // copying.
  if (!scratch.made() || error) {
    std::cerr << "scrollkit: cannot copy " << kEditorFont
              << " for the editor: " << (scratch.made() ? error.message() : scratch.error())
              << "\n";
    ok = false;
  } else {
    ok = Take(layout, editor) && ok;
  }
  // Each failure has been told where it happened.
  if (RecordingFailed) throw tools::SilentStop(vpc::exit_status::kSoftware);
  // Left for failures other than writing a picture: a demo that ended with another nonzero status,
  // a dump without frames, a scratch folder that could not be made. The check above comes first,
  // so 70 wins when both apply.
  if (!ok) throw tools::SilentStop(1);
}

}  // namespace

void AddGalleryCommand(CLI::App& app) {
  // The option keeps a reference to this string and fills it during parsing, after this function
  // has returned. The callback's copy of the pointer keeps it alive until then.
  auto dir = std::make_shared<std::string>();
  CLI::App* gallery = app.add_subcommand(
      "gallery",
      "Record every demo for 10 seconds (GIF and PNG), showtext (PNG) and the editor on a "
      "short key script (GIF and PNG) into DIR, headless");
  gallery->add_option("DIR", *dir, "Where the pictures go (made if needed)")->required();
  gallery->footer(
      "Programs that are not built are skipped. The same pack always gives the same files.\n"
      "Every picture appears whole or not at all: one that cannot be written (a full disk) "
      "is named with the reason, an older file of its name stays, and the exit status is 70.\n" +
      ExitStatusHelp("0 done; 64 a bad command line; 70 a picture or recording that cannot be "
                     "made or written."));
  gallery->callback(Guarded("", [dir] { Gallery(*dir); }));
}

}  // namespace scrollkit
