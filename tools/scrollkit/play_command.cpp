// SPDX-License-Identifier: MIT
#include "tools/scrollkit/play_command.h"
#include "tools/scrollkit/help_format.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/scrollkit/launch.h"
#include "tools/scrollkit/pack.h"
#include "tools/scrollkit/show_command.h"
#include "tools/scrollkit/usage.h"
#include "tools/scrollkit/window_size.h"
#include "tools/shared/scratch_folder.h"
#include "vpc/base/atomic_file.h"
#include "vpc/base/exit_status.h"

namespace scrollkit {

namespace fs = std::filesystem;

namespace {

// Plays programs of the pack, or one show file, in the tour's window or headless. Play checks the
// options, finds the pack's folders and hands over to PlayShow, PlayHeadless or PlayInWindow,
// which fill a Launch and wait for it in RunToEnd. In the window one child process plays the whole
// list and gets its orders as arguments; headless, each program is a child of its own and gets
// them in its RunnerConfig. A child's nonzero status is passed on by an exception.
struct PlayOptions {
  bool headless = false;
  std::string frames;
  std::uint64_t frame_count = 0;  // from frames
  bool loop = false;
  // Set by the parser when --frames is met, so an option left out can be told from one with an
  // unusable value.
  bool frames_given = false;
  bool allow_outside = false;
  // Not filled by the parser: Play moves a single name here when it is no program.
  std::string show;
  std::string font;
  std::string window;  // WIDTHxHEIGHT, checked
  bool fullscreen = false;
  std::vector<std::string> programs;  // programs, or one show file
};

constexpr std::string_view kTourWindow = "scrollkit-tour";

// A file for the keys a demo leaves unread, removed when the tour ends.
class KeyReportFile {
 public:
  KeyReportFile() {
    // mkstemp writes the name it chose over the six X's, so the pattern must be a string of our
    // own that can be changed.
    std::string pattern = (fs::temp_directory_path() / "scrollkit-keys-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) {
      // Only the name is needed; the file stays in place for the child to fill. When mkstemp
      // fails, path_ stays empty, which PlayHeadless must test before it uses the file.
      close(fd);
      path_ = pattern;
    }
  }
  ~KeyReportFile() {
    // A destructor must not throw, so the error of a file that cannot be removed is dropped.
    std::error_code ignored;
    if (!path_.empty()) fs::remove(path_, ignored);
  }
  // A copy would remove the same file at its own end, while the other object still uses it.
  KeyReportFile(const KeyReportFile&) = delete;
  KeyReportFile& operator=(const KeyReportFile&) = delete;
  const fs::path& path() const { return path_; }
  // Opening with trunc empties the file, and the unnamed stream closes it again at once.
  void Clear() const { std::ofstream(path_, std::ios::trunc); }

 private:
  fs::path path_;
};

// The first key the demo left in the buffer, from lines "CHAR SCAN".
std::optional<vpc::Keystroke> FirstUnreadKey(const fs::path& report) {
  std::ifstream in(report);
  // Read as whole numbers, because reading into a uint8_t would take a single character: "27 1"
  // must give 27 and 1, not '2' and '7'. An empty report, a broken line or a number over 255
  // counts as no key.
  unsigned character = 0;
  unsigned scan = 0;
  if (!(in >> character >> scan) || character > 255 || scan > 255) return std::nullopt;
  return vpc::Keystroke{static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scan)};
}

bool IsEscape(const vpc::Keystroke& key) {
  // Both halves must match, since Ctrl+[ also gives character 27 but with another scan code.
  return key.character == 27 && key.scan == 1;
}

// The tour's window program, or the reason it cannot be found and the end.
fs::path TourWindowOrExit(const PackLayout& layout) {
  const std::optional<fs::path> window = FindProgram(layout, kTourWindow);
  if (!window) {
    throw tools::Failure(
        "the tour's window " + std::string(kTourWindow) + " is not in " + layout.programs.string(),
        vpc::exit_status::kNotFound);
  }
  return *window;
}

// The tour's window with the pack's folders and the window's shape.
Launch TourLaunch(const PlayOptions& options, const PackLayout& layout) {
  Launch launch;
  launch.executable = TourWindowOrExit(layout);
  // The folder for captures is passed by name, so screenshots go where the tour was started even
  // when a program runs in another folder.
  launch.args = {
      "--programs", layout.programs.string(),        "--data",    layout.data.string(),
      "--art",      (layout.data / "tour").string(), "--capture", fs::current_path().string()};
  // The size is passed on as the user typed it; Play has checked it before any window is launched.
  if (!options.window.empty()) launch.args.insert(launch.args.end(), {"--window", options.window});
  if (options.fullscreen) launch.args.push_back("--fullscreen");
  return launch;
}

// A show in the tour's window: the tour runs the effect with the show's
// request, which it reads from a file of this run's own.
void PlayShowInTour(const PlayOptions& options, const PackLayout& layout, const LoadedShow& show) {
  // Comes first because it throws when the window program is missing, before a scratch folder is
  // made for nothing.
  Launch launch = TourLaunch(options, layout);
  // Must stay in scope until RunToEnd returns, since the child reads the request from this folder.
  const tools::ScratchFolder folder("scrollkit-play");
  if (!folder.made()) {
    throw tools::Failure(folder.error(), vpc::exit_status::kSoftware);
  }
  // Only the show is set here. The number of frames goes to the tour as an argument below, not
  // inside the request.
  vpc::RunnerConfig request;
  request.show = show.substitution;
  const std::string text = vpc::EncodeRunnerConfig(request);
  const fs::path file = folder.path() / "show.request";
  std::string error;
  if (!vpc::WriteFileAtomically(
          file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, error)) {
    throw tools::Failure(error, vpc::exit_status::kSoftware);
  }
  launch.args.insert(launch.args.end(), {"--show-request", file.string()});
  if (options.frames_given) {
    launch.args.insert(launch.args.end(), {"--frames", std::to_string(options.frame_count)});
  }
  // The bare "--" ends the options, so it and the effect's name must be added last.
  launch.args.insert(launch.args.end(), {"--", show.effect});
  const int status = RunToEnd(launch);
  if (status != 0) throw tools::SilentStop(status);
}

// One show, in the tour's window (or headless), until a key.
void PlayShow(const PlayOptions& options, const PackLayout& layout) {
  // Any single word that is no program ends up here, so a mistyped program name is answered with
  // this message too.
  if (!IsShowFile(options.show)) {
    throw UsageFailure("play", "\"" + options.show + "\" is not a show file (NAME.show)");
  }
  const LoadedShow show =
      LoadShowOrExit(options.show, {.allow_files_outside = options.allow_outside});
  // Looked up for the window as well, though only the headless run uses the path: a missing effect
  // is then reported before a window opens.
  const std::optional<fs::path> executable = FindProgram(layout, show.effect);
  if (!executable) {
    throw tools::Failure(
        show.effect + " is not built or installed (looked in " + layout.programs.string() + ")",
        vpc::exit_status::kNotFound);
  }
  if (!options.headless) return PlayShowInTour(options, layout, show);
  Launch launch;
  launch.executable = *executable;
  // The child runs in the data folder, where it finds its files by bare name. That is why
  // capture_dir below has to name the caller's folder.
  launch.folder = layout.data;
  launch.config.headless = options.headless;
  launch.config.frames = options.frame_count;
  // Nobody can press a key in a headless run, so a Space is given to the program in advance.
  launch.config.keys = {vpc::Keystroke{32, 57}};
  launch.config.capture_dir = CurrentFolder().value_or(fs::path()).string();
  launch.config.show = show.substitution;
  const int status = RunToEnd(launch);
  if (status != 0) throw tools::SilentStop(status);
}

// The programs the tour shows: the ones named, or else the tour's demos.
std::vector<std::string> Playlist(const PlayOptions& options,
                                  std::span<const std::string_view> otherwise) {
  // Names given by the user replace the default list as a whole; the two are never mixed.
  std::vector<std::string> names = options.programs;
  if (names.empty()) names.assign(otherwise.begin(), otherwise.end());
  return names;
}

// Without a window: each demo for N frames in turn, one process after
// another, as the recordings and the tests run them.
void PlayHeadless(const PlayOptions& options, const PackLayout& layout) {
  const std::vector<std::string> names = Playlist(options, TourNames());
  KeyReportFile report;
  if (report.path().empty()) {
    throw tools::Failure("cannot make a temporary file for the tour", vpc::exit_status::kSoftware);
  }
  int played = 0;
  for (const std::string& name : names) {
    const std::optional<fs::path> executable = FindProgram(layout, name);
    // A program that is not built is passed over, even one the user named. Only when none at all
    // could be played does the tour fail, which is what played is for.
    if (!executable) continue;
    ++played;
    // Flushed before the child starts, so this line is not held back behind what the program
    // itself writes.
    std::cout << "scrollkit play: " << name << "\n" << std::flush;
    Launch launch;
    launch.executable = *executable;
    launch.folder = layout.data;
    launch.config.headless = options.headless;
    launch.config.frames = options.frame_count;
    // A headless showtext waits for a key: the same Space the demos get.
    if (options.headless) launch.config.keys = {vpc::Keystroke{32, 57}};
    // The program writes its unread keys to this file, and FirstUnreadKey reads them once it has
    // ended.
    launch.config.key_report = report.path().string();
    launch.config.capture_dir = CurrentFolder().value_or(fs::path()).string();
    // The file is shared by all programs of the tour. Without this, a key left by the one before
    // could be taken for a key of this one.
    report.Clear();
    const int status = RunToEnd(launch);
    if (status != 0) {
      throw tools::Failure(name + " ended with status " + std::to_string(status), status);
    }
    // A demo ends only on a waiting key, which it leaves unread; no key at
    // all means the window was closed, which ends the tour too.
    const std::optional<vpc::Keystroke> key = FirstUnreadKey(report.path());
    if (name == names.back()) break;
    if (!key || IsEscape(*key)) break;
  }
  if (played == 0) {
    throw tools::Failure("no demo found in " + layout.programs.string(),
                         vpc::exit_status::kNotFound);
  }
}

// In the window: scrollkit-tour owns the one window and starts each program
// on the tour's host. Without programs or --frames it opens on the menu.
void PlayInWindow(const PlayOptions& options, const PackLayout& layout) {
  // The menu is for a plain call: a named program, --frames or --loop each start playing at once.
  const bool menu = options.programs.empty() && !options.frames_given && !options.loop;
  std::span<const std::string_view> otherwise = TourNames();
  // The menu offers the editor too, the tour leaves it out, and --loop keeps to the demos. The two
  // tests cannot both hold, because menu already requires that --loop is absent.
  if (menu) otherwise = ProgramNames();
  if (options.loop) otherwise = DemoNames();
  std::vector<std::string> names;
  for (const std::string& name : Playlist(options, otherwise)) {
    // Programs that are not built are dropped here, so the window gets only names it can start.
    if (FindProgram(layout, name)) names.push_back(name);
  }
  if (names.empty()) {
    throw tools::Failure("no demo found in " + layout.programs.string(),
                         vpc::exit_status::kNotFound);
  }
  Launch launch = TourLaunch(options, layout);
  if (menu) launch.args.push_back("--menu");
  if (options.loop) launch.args.push_back("--loop");
  if (options.frames_given) {
    launch.args.insert(launch.args.end(), {"--frames", std::to_string(options.frame_count)});
  }
  if (!options.font.empty()) {
    // An absolute path means the same file from any folder. The font is passed without its ending,
    // so fonts/MY.GLY in /home/me becomes /home/me/fonts/MY; other endings stay.
    fs::path font = fs::absolute(options.font);
    if (font.extension() == ".GLY" || font.extension() == ".gly") font.replace_extension();
    launch.args.insert(launch.args.end(), {"--font", font.string()});
  }
  for (const std::string& name : names) {
    // Whatever is not a demo, such as a text screen or the editor, is marked to get every key
    // itself. These options must stand before the "--" below.
    if (!IsDemo(name)) launch.args.insert(launch.args.end(), {"--all-keys", name});
  }
  launch.args.push_back("--");
  launch.args.insert(launch.args.end(), names.begin(), names.end());
  const int status = RunToEnd(launch);
  if (status != 0) throw tools::SilentStop(status);
}

// Takes its own copy of the options, because it moves the show's name and fills in the number of
// frames.
void Play(PlayOptions options) {
  // One name that is no program is a show file to play.
  if (options.programs.size() == 1 && !IsProgram(options.programs.front())) {
    options.show = options.programs.front();
    // Emptied so that the check of program names further down does not refuse the show file. With
    // two or more names nothing is moved, and an unknown one is refused there.
    options.programs.clear();
  }
  if (options.frames_given) {
    // The text is parsed here and not by the option itself, so a bad number ends in the command's
    // usual usage failure. The accepted range is 1 to kMaxFrames.
    options.frame_count = WholeNumberOption("play", "--frames", options.frames, 1, kMaxFrames);
  }
  if (options.headless && !options.frames_given) {
    throw UsageFailure("play",
                       "a headless tour needs --frames N (each demo then ends after frame N)");
  }
  if (options.headless && options.loop) {
    throw UsageFailure("play", "--loop plays for ever, which needs the window");
  }
  if (options.headless && (options.fullscreen || !options.window.empty())) {
    throw UsageFailure("play", std::string(options.fullscreen ? "--fullscreen" : "--window") +
                                   " shapes the window, so it does not go with --headless");
  }
  // Called only for its check; the result is not kept, and TourLaunch passes the text on.
  if (!options.window.empty()) ParseWindowSize("play", options.window);
  for (const std::string& name : options.programs) {
    if (!IsProgram(name)) {
      throw UsageFailure("play",
                         "no program called " + name + " (the pack has " + ProgramList() + ")");
    }
  }
  // The pack is looked for after all these checks, so a bad command line is reported as such even
  // where nothing is installed.
  const PackLayout layout = FindPackLayout();
  // A show comes before the test for headless, because PlayShow chooses between window and
  // headless itself.
  if (!options.show.empty()) return PlayShow(options, layout);
  if (options.headless) return PlayHeadless(options, layout);
  PlayInWindow(options, layout);
}

}  // namespace

void AddPlayCommand(CLI::App& app) {
  // Shared with the callbacks, which run during parsing, when this function has already returned.
  auto options = std::make_shared<PlayOptions>();
  CLI::App* play = app.add_subcommand(
      "play",
      "The tour in one window: a menu of the pack, or the named programs one after another");
  play->add_flag("--headless", options->headless, "No window and no sound (needs --frames)");
  play->add_flag("--loop", options->loop, "The demos in turn for ever, until Escape (no menu)");
  AddAllowOutsideFlag(*play, options->allow_outside);
  play->add_option("--font", options->font,
                   "The font glyedit edits (default: FONT000 in ~/.local/share/scrollkit/fonts, "
                   "copied there "
                   "from the pack when absent)")
      ->type_name("FONT");
  play->add_option("--window", options->window,
                   "Open the window at WIDTHxHEIGHT screen pixels (" +
                       std::to_string(kSmallestWindow) + " to " + std::to_string(kLargestWindow) +
                       " each; default 960x720); the picture keeps 4:3")
      ->type_name("WxH");
  play->add_flag("--fullscreen", options->fullscreen, "Open full screen (Alt+Enter switches back)");
  play->add_option("PROGRAM", options->programs,
                   "Play these programs (default: the menu), or one show file (NAME.show)")
      ->type_name("PROGRAM|NAME.show");
  play->add_option("--frames", options->frames, "End each demo after its frame N")
      ->type_name("N")
      ->each([options](const std::string&) { options->frames_given = true; });
  play->footer(
      "Menu: arrows (or the pointer) choose, Enter (or a click) runs, Escape quits. While a demo "
      "runs: Escape goes back to "
      "the menu, Left / Right go to the previous / next demo, F1 shows these keys; showtext "
      "and glyedit get every key.\n\n"
      "The demos run with the pack's data folder as their current folder, so the tour "
      "works from any folder; screenshots and recordings still go into the folder the tour "
      "was started from.\n\n" +
      HostKeysHelp() + "\n" +
      ExitStatusHelp("0 when the tour or the programs end; a program's own status when it "
                     "ends with another (a run-time error number, 255 after Ctrl+Break); 64 a "
                     "bad command line; 65 a mistake in a show file; 70 when the tour cannot do "
                     "its work; 127 when a program or the tour's window is not built."));
  play->callback(Guarded("", [options] { Play(*options); }));
}

}  // namespace scrollkit
