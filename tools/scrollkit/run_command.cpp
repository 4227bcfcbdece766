// SPDX-License-Identifier: MIT
#include "tools/scrollkit/run_command.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tools/scrollkit/launch.h"
#include "tools/scrollkit/pack.h"
#include "tools/scrollkit/show_command.h"
#include "tools/scrollkit/usage.h"
#include "tools/scrollkit/window_size.h"
#include "vpc/base/exit_status.h"
#include "vpc/capture/video_recorder.h"
#include "vpc/runner/keynames.h"

namespace scrollkit {

namespace fs = std::filesystem;

namespace {

// Turns the command line of `scrollkit run` into one launched program. AddRunCommand binds the
// options to a shared RunOptions, which its callback hands to Run after parsing. Run first
// replaces a show file by the effect it names; MakeConfig then checks the options against each
// other and fills the runner's configuration, a folder is chosen for the program, and RunToEnd
// starts it. That order matters, because the later steps read options.program and expect a
// program's name there. A rejected option throws before anything is launched.
constexpr std::int64_t kMaxScale = 16;

// The options as parsed, before their values are checked. An empty string stands for an option
// that was not given, except where a _given flag keeps the two apart: --keys "" is a list with
// nothing in it, while no --keys at all leaves the configuration's keys untouched. --frames and
// --scale stay text so that WholeNumberOption can judge them against their ranges.
struct RunOptions {
  bool headless = false;
  std::string frames;
  std::string keys;
  bool keys_given = false;
  bool frames_given = false;
  std::string dump;
  std::string png;
  std::string gif;
  std::string video;
  // Stays 0 without --video-fps and goes into the configuration as that 0. A typed 0 is a
  // different case, which video_fps_given lets CheckVideo refuse.
  std::int64_t video_fps = 0;
  bool video_fps_given = false;
  bool lossless = false;
  // The default passes through the same range check as a typed value, 1 to kMaxScale.
  std::string scale = "1";
  std::string keys_file;
  std::string fault;
  std::string stats;
  bool integer_scale = false;
  bool verbose = false;
  std::string window;
  bool fullscreen = false;
  // Read only when PROGRAM is a show file; for a program of the pack it changes nothing.
  bool allow_outside = false;
  std::string program;
  // Passed on to the program as typed. Only ChooseFolder looks inside, at the first one for
  // glyedit, and a show accepts none.
  std::vector<std::string> args;
};

// A recording's path as the program process, in another folder, needs it.
std::string Absolute(const std::string& option, const std::string& path) {
  // An empty path comes back empty, so an option that was not given still reads as not given. An
  // absolute path needs no current folder and so works even after that folder has been removed.
  if (path.empty() || fs::path(path).is_absolute()) return fs::path(path).lexically_normal();
  const std::optional<fs::path> here = CurrentFolder();
  if (!here) {
    throw tools::Failure("cannot write " + option + " " + path +
                             ": the current folder no longer exists; give an absolute path or "
                             "change into a folder that exists",
                         vpc::exit_status::kSoftware);
  }
  // From /home/u, out/../a.png becomes /home/u/a.png. The normalizing works on the text alone and
  // does not consult the disk, so the file need not exist yet.
  return (*here / path).lexically_normal().string();
}

// A key list too long for the command line, from a file: the same names,
// separated by spaces or line breaks.
std::string ReadKeysFile(const std::string& path) {
  constexpr std::uintmax_t kLongest = 16 * 1024 * 1024;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // Only a regular file has a size that can be checked before reading, so a folder or a pipe stops
  // here.
  if (error || !fs::is_regular_file(status)) {
    throw UsageFailure("run", "--keys-file " + path + ": " +
                                  (error ? error.message() : std::string("not a regular file")));
  }
  // Tested before the read, so that an oversized file is never loaded into memory.
  if (fs::file_size(path, error) > kLongest) {
    throw UsageFailure("run", "--keys-file " + path + ": longer than 16 MiB");
  }
  std::ifstream in(path, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Catches a file that could not be opened, for example for lack of permission: the stream is
  // then failed without being at its end.
  if (!in && !in.eof()) throw UsageFailure("run", "--keys-file " + path + ": cannot be read");
  for (char& ch : text) {
    // Replaced one for one, so a Windows line break leaves two spaces: "F1", CR, LF, "Enter" turns
    // into F1 and Enter with two spaces between them.
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  }
  return text;
}

// Accepts a number only when it fills the whole text. from_chars takes no leading space or plus
// sign, stops at the first character that does not fit, and reports a number too large for 64 bits
// as an error. So "12" passes, while " 12", "+12", "12x" and "" do not. A minus sign is accepted,
// which is why callers test the range themselves.
bool ParseNumber(std::string_view text, std::int64_t& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end && !text.empty();
}

// "OP:N:CODE": the Nth call of file operation OP fails with DOS error CODE.
void CheckFault(const std::string& fault) {
  constexpr std::array<std::string_view, 7> kOperations{"open",  "create", "seek", "read",
                                                        "write", "eof",    "close"};
  // For "read:3:5" first is 4 and second is 6, which gives the operation "read", N = 3 and CODE =
  // 5. A third colon would stay in the last part and make ParseNumber refuse it.
  const std::size_t first = fault.find(':');
  // Without a first colon, second becomes npos too, so the test below needs to look at second
  // alone.
  const std::size_t second = first == std::string::npos ? first : fault.find(':', first + 1);
  std::int64_t nth = 0;
  std::int64_t code = 0;
  const std::string_view text(fault);
  // The order of the conditions matters: the positions are used for cutting only once second is
  // known to be a real one, and nth and code are compared only after ParseNumber has filled them.
  const bool ok = second != std::string::npos &&
                  std::find(kOperations.begin(), kOperations.end(), text.substr(0, first)) !=
                      kOperations.end() &&
                  ParseNumber(text.substr(first + 1, second - first - 1), nth) && nth >= 1 &&
                  ParseNumber(text.substr(second + 1), code) && code >= 1 && code <= 255;
  if (!ok) {
    throw UsageFailure("run",
                       "--inject-fault wants OP:N:CODE (OP one of open, create, seek, read, write, "
                       "eof, close; N from 1; CODE 1 to 255), not \"" +
                           fault + "\"");
  }
}

// Checks the video options together, since the frame rate and --lossless mean nothing without a
// file to record into. It changes nothing and returns quietly when none of the three is given.
void CheckVideo(const RunOptions& options) {
  if (options.video.empty()) {
    if (options.video_fps_given || options.lossless) {
      throw UsageFailure("run", "--video-fps and --lossless go with --video FILE");
    }
    return;
  }
  std::string extension = fs::path(options.video).extension().string();
  // Compared in small letters, so CLIP.MP4 is accepted as well. The lambda takes an unsigned char
  // because tolower is undefined for negative values, which a plain char can hold for bytes above
  // 127.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  if (extension != ".mp4" && extension != ".webm") {
    throw UsageFailure("run", "--video writes .mp4 or .webm files, not \"" + options.video + "\"");
  }
  // The range counts only for a typed value; otherwise the 0 that means "not given" would be
  // refused.
  if (options.video_fps_given && (options.video_fps < 1 || options.video_fps > vpc::kMaxVideoFps)) {
    throw UsageFailure("run", "--video-fps must be a whole number from 1 to " +
                                  std::to_string(vpc::kMaxVideoFps) + ", not " +
                                  std::to_string(options.video_fps));
  }
}

// Builds the configuration from options that Run has already adjusted, so options.program must be
// a program's name here and no longer a show file. The first check that fails throws, so the user
// sees one message at a time. Nothing is started or written; the only file read is the one of
// --keys-file.
vpc::RunnerConfig MakeConfig(const RunOptions& options) {
  if (!IsProgram(options.program)) {
    throw UsageFailure(
        "run", "unknown program \"" + options.program + "\" (programs: " + ProgramList() + ")");
  }
  vpc::RunnerConfig config;
  config.headless = options.headless;
  if (options.frames_given) {
    config.frames = WholeNumberOption("run", "--frames", options.frames, 1, kMaxFrames);
  }
  // Refused rather than joined, because the list gives the order of typing and two sources would
  // leave that order open.
  if (options.keys_given && !options.keys_file.empty()) {
    throw UsageFailure("run", "give the keys with --keys or with --keys-file, not both");
  }
  if (options.keys_given || !options.keys_file.empty()) {
    const std::string list = options.keys_given ? options.keys : ReadKeysFile(options.keys_file);
    const vpc::KeyList keys = vpc::ParseKeyList(list);
    // The message gives the bad name and its position in the list, which helps to find it in a
    // long --keys-file.
    if (!keys.ok()) {
      throw UsageFailure(
          "run", std::string(options.keys_given ? "--keys" : "--keys-file") + ": \"" +
                     keys.bad_name + "\" (key " + std::to_string(keys.bad_position) +
                     " of the list) is not a key name; names are a single character, Space, "
                     "Enter, Esc, Tab, Backspace, F1..F10, Home, End, PgUp, PgDn, Ins, Del, Up, "
                     "Down, Left, Right, Alt+A..Alt+Z, Ctrl+A..Ctrl+Z, Ctrl+Break");
    }
    config.keys = keys.keys;
  }
  config.recording.scale =
      static_cast<unsigned>(WholeNumberOption("run", "--scale", options.scale, 1, kMaxScale));
  // Applies even when --keys is given: headless, a demo is accepted only with --frames. The frame
  // count must have been set above for this test to see it.
  if (options.headless && IsDemo(options.program) && config.frames == 0) {
    throw UsageFailure("run", options.program +
                                  " runs until a key is pressed, so a headless run of it " +
                                  "needs --frames N (it then ends after frame N)");
  }
  // CheckFault only judges the text and keeps none of the numbers it read; the configuration gets
  // the text as typed further down.
  if (!options.fault.empty()) CheckFault(options.fault);
  // The recording paths are made absolute here, while scrollkit is still in the user's folder; the
  // program may later run in the pack's data folder, where a relative path would name another
  // place.
  config.recording.dump_dir = Absolute("--dump", options.dump);
  config.recording.png_file = Absolute("--png", options.png);
  config.recording.gif_file = Absolute("--gif", options.gif);
  // Must come before the cast of video_fps below. It lets through only 0 (not given) or 1 to
  // kMaxVideoFps, so a negative number cannot turn into a huge unsigned one.
  CheckVideo(options);
  config.recording.video_file = Absolute("--video", options.video);
  config.recording.video_fps = static_cast<unsigned>(options.video_fps);
  config.recording.video_lossless = options.lossless;
  config.file_fault = options.fault;
  if (options.headless && !options.stats.empty()) {
    throw UsageFailure("run", "--stats times the window, so it does not go with --headless");
  }
  config.stats_file = Absolute("--stats", options.stats);
  config.integer_scale = options.integer_scale;
  config.verbose = options.verbose;
  // When both options are given, the message names --fullscreen.
  if (options.headless && (options.fullscreen || !options.window.empty())) {
    throw UsageFailure("run", std::string(options.fullscreen ? "--fullscreen" : "--window") +
                                  " shapes the window, so it does not go with --headless");
  }
  if (!options.window.empty()) {
    const WindowSize size = ParseWindowSize("run", options.window);
    config.window_width = size.width;
    config.window_height = size.height;
  }
  config.fullscreen = options.fullscreen;
  return config;
}

// A relative name is looked up in the current folder. The overload with an error code does not
// throw: a path that cannot be examined counts as not there.
bool Here(const std::string& name) {
  std::error_code error;
  return fs::exists(name, error);
}

// Where the program runs. A program whose data files are none of them here
// runs in the pack's data folder (and says so); with even one of them here
// it runs here, as its own executable would. The editor always edits here.
// Either way the message about a missing data file says where the pack's
// copy is.
void ChooseFolder(const RunOptions& options, const PackLayout& layout, Launch& launch) {
  const std::string data = layout.data.string();
  if (options.program == "glyedit") {
    // Without a font name there is nothing to base a hint on, so the launch stays as it is.
    if (options.args.empty()) return;
    const std::string font = options.args.front();
    // More than four characters are needed, so that a name remains once the extension is cut off:
    // FONT000.GLY leaves FONT000, and the hint suggests that instead of a search for
    // FONT000.GLY.GLY.
    if (font.size() > 4 && (font.ends_with(".GLY") || font.ends_with(".gly"))) {
      const std::string stem = font.substr(0, font.size() - 4);
      launch.config.missing_file_hint =
          "glyedit adds .GLY and .PAL to the name it is given: "
          "'glyedit " +
          stem + "' edits " + stem + ".GLY";
      return;
    }
    // True only when the font is missing here and the pack has it, since otherwise the suggested
    // copy would be pointless or fail. An absolute font name replaces the data folder when joined
    // to it, so both tests then look at the same file and this is false.
    const bool packs = !Here(font + ".GLY") && Here((layout.data / (font + ".GLY")).string());
    launch.config.missing_file_hint =
        packs ? "glyedit edits in the current folder; 'scrollkit font copy " + font +
                    "' copies the pack's " + font + ".GLY and " + font + ".PAL here"
              : "glyedit edits " + font + ".GLY and " + font + ".PAL in the current folder";
    return;
  }
  const std::optional<std::string_view> font = ProgramFont(options.program);
  // A program without a font of its own runs here, and no hint is set.
  if (!font) return;
  const std::string glyph = std::string(*font) + ".GLY";
  const std::string palette = std::string(*font) + ".PAL";
  // One of the two files is enough to stay here. The hint covers the case that the other one is
  // missing.
  if (Here(glyph) || Here(palette)) {
    launch.config.missing_file_hint =
        "the program runs here because its other data file is "
        "here; the pack's copies are in " +
        data;
    return;
  }
  const std::optional<fs::path> here = CurrentFolder();
  std::error_code error;
  // Compares the folders themselves and not their spelling, so reaching the data folder through a
  // symbolic link counts too. Then there is no move to announce.
  if (here && fs::equivalent(*here, layout.data, error)) return;
  std::cerr << "scrollkit: no " << glyph << " or " << palette << " here; " << options.program
            << " runs in the pack's data folder " << data << "\n";
  launch.folder = layout.data;
  // The program no longer runs in the user's folder, so that folder is passed along separately. It
  // is empty if the current folder no longer exists.
  launch.config.capture_dir = here.value_or(fs::path()).string();
  launch.config.missing_file_hint =
      "the pack's data folder lacks it: rebuild or reinstall the pack";
}

// A DOS program (one that `scrollkit export` made, or any other) is no
// program of the pack: the virtual PC runs the pack's own, not DOS code.
bool IsDosProgram(const std::string& name) {
  std::string extension = fs::path(name).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return extension == ".com" || extension == ".exe";
}

// Takes its own copy of the options, because a show file rewrites the program's name and sometimes
// the keys. A launch that ends with status 0 returns normally; every other ending is an exception.
void Run(RunOptions options) {
  // Asked first, because MakeConfig would otherwise report such a file only as an unknown program.
  if (IsDosProgram(options.program)) {
    throw tools::Failure(options.program +
                             " is a DOS program, which scrollkit does not run: run it in DOSBox "
                             "(dosbox " +
                             options.program + ") or on a PC with VGA",
                         vpc::exit_status::kUsage);
  }
  // Declared out here and not in the block below because it owns the temporary font files of an
  // imported font. They must still be there while the program runs, so it has to live until
  // RunToEnd has returned.
  std::optional<LoadedShow> show;
  if (IsShowFile(options.program)) {
    if (!options.args.empty()) throw UsageFailure("run", "a show takes no program arguments");
    show = LoadShowOrExit(options.program, {.allow_files_outside = options.allow_outside});
    // From here on the show is treated as its effect: MakeConfig and FindProgram see only the
    // effect's name.
    options.program = show->effect;
    // showtext waits for a key: a headless show gets the Space the tour gives it.
    if (options.headless && !options.keys_given && show->effect == "showtext") {
      options.keys = "Space";
      options.keys_given = true;
    }
  }
  Launch launch;
  launch.config = MakeConfig(options);
  const PackLayout layout = FindPackLayout();
  if (show) {
    // The effect finds its own data files (those the show keeps) in the
    // pack's data folder; the show's files are named absolutely.
    launch.config.show = show->substitution;
    launch.folder = layout.data;
    launch.config.capture_dir = CurrentFolder().value_or(fs::path()).string();
  } else {
    ChooseFolder(options, layout, launch);
  }
  const std::optional<fs::path> executable = FindProgram(layout, options.program);
  if (!executable) {
    throw tools::Failure(
        options.program + " is not built or installed (looked in " + layout.programs.string() + ")",
        vpc::exit_status::kNotFound);
  }
  launch.executable = *executable;
  launch.args = options.args;
  const int status = RunToEnd(launch);
  // Carries the program's own exit status out, so that it can become the status of scrollkit.
  if (status != 0) throw tools::SilentStop(status);
}

}  // namespace

void AddRunCommand(CLI::App& app) {
  // Shared because CLI11 keeps references to the fields and fills them during parsing, after this
  // function has returned. The copies of the pointer held by the callbacks keep the struct alive
  // until then.
  auto options = std::make_shared<RunOptions>();
  CLI::App* run = app.add_subcommand(
      "run", "Run one program of the pack, in a window or headless, and record it");
  run->add_flag("--headless", options->headless,
                "No window and no sound; a virtual clock that moves only when the program "
                "waits, so every run gives the same bytes");
  run->add_option("--frames", options->frames,
                  "Put a Space into the keyboard buffer at the start of retrace N (1 to " +
                      std::to_string(kMaxFrames) +
                      "), "
                      "so a demo ends after its frame N")
      ->type_name("N")
      ->each([options](const std::string&) { options->frames_given = true; });
  run->add_option("--keys", options->keys,
                  "Keys typed in this order, taken by blocking keyboard reads: single "
                  "characters and names such as Space Enter Esc Tab Backspace F1..F10 Home End "
                  "PgUp PgDn Ins Del Up Down Left Right Alt+A Ctrl+A Ctrl+Break")
      ->type_name("\"K1 K2 ...\"")
      ->each([options](const std::string&) { options->keys_given = true; });
  run->add_option("--keys-file", options->keys_file,
                  "The same from a file, the names separated by spaces or line breaks: for key "
                  "lists too long for a command line (no limit but 16 MiB)")
      ->type_name("FILE");
  run->add_option("--dump", options->dump,
                  "Write snapshots (frame-NNNNNN.vga, read-NNNNNN.vga, final.vga) and "
                  "events.log into DIR (made if needed); those of an earlier run in DIR are "
                  "removed first, other files stay")
      ->type_name("DIR");
  run->add_option("--png", options->png, "Write the screen of the last snapshot as a PNG")
      ->type_name("FILE");
  run->add_option("--gif", options->gif, "Record the run as an animated GIF")->type_name("FILE");
  run->add_option("--video", options->video,
                  "Record the run as a video (.mp4: H.264, .webm: VP9) at exactly the screen's "
                  "rate of 70.086 frames a second, 1600x1200, with the speaker as sound")
      ->type_name("FILE");
  run->add_option("--video-fps", options->video_fps,
                  "Frames a second of --video instead of the screen's (1..70): each frame shows "
                  "the retrace nearest its time")
      ->type_name("N")
      ->each([options](const std::string&) { options->video_fps_given = true; });
  run->add_flag("--lossless", options->lossless,
                "--video in RGB without loss instead of yuv420p (larger; not for browsers)");
  run->add_option("--scale", options->scale,
                  "Integer scale of --png and --gif pictures (1: 320x200 graphics, 640x400 text)")
      ->type_name("K");
  run->add_option("--stats", options->stats,
                  "Window only: write a line with the wall-clock time of every retrace and "
                  "every present into FILE (\"retrace N SECONDS\", \"present N SECONDS\")")
      ->type_name("FILE");
  run->add_flag("--integer-scale", options->integer_scale,
                "Window only: every PC pixel exactly the same whole number of screen pixels, "
                "with black bars (F11 switches it in the window)");
  run->add_option("--window", options->window,
                  "Window only: open the window at WIDTHxHEIGHT screen pixels (" +
                      std::to_string(kSmallestWindow) + " to " + std::to_string(kLargestWindow) +
                      " each; default 960x720, 3 x 320 by 3 x 240); the picture keeps 4:3")
      ->type_name("WxH");
  run->add_flag("--fullscreen", options->fullscreen,
                "Window only: open full screen (Alt+Enter switches back)");
  run->add_flag("--verbose", options->verbose,
                "Say on standard error how the window draws and when there is no sound");
  AddAllowOutsideFlag(*run, options->allow_outside);
  // An empty group name keeps the option out of the help while it still works.
  run->add_option("--inject-fault", options->fault)->group("");
  run->add_option("PROGRAM", options->program,
                  "One of: " + ProgramList() + "; or a show file NAME.show")
      ->required();
  run->add_option("ARGS", options->args, "The program's command line");
  // Everything after PROGRAM belongs to the program, options included.
  run->positionals_at_end();
  run->footer(
      "PROGRAM runs in the current folder, so its data files (FONT000.PAL, FONT000.GLY, ...) are "
      "looked up there; when the current folder holds none of them, it runs in the pack's data "
      "folder instead (and says so). glyedit always edits in the current folder ('scrollkit "
      "font copy NAME' copies a font of the pack there).\n"
      "A show file (NAME.show, see 'scrollkit new --help') runs its effect with the show's text, "
      "font and palette.\n"
      "Every picture, recording and snapshot appears whole or not at all; one that cannot be "
      "written is named with the reason.\n"
      "Exit status: the program's own (0, a run-time error number, 255 after Ctrl+Break); 124 "
      "when a headless keyboard read finds no key left; 64 for a usage error; 65 for a mistake in "
      "a show file; 70 when a recording cannot be written.\n\n" +
      HostKeysHelp());
  run->callback(Guarded("", [options] { Run(*options); }));
}

}  // namespace scrollkit
