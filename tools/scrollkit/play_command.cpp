#include "tools/scrollkit/play_command.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "tools/scrollkit/launch.h"
#include "tools/scrollkit/pack.h"
#include "tools/scrollkit/show_command.h"
#include "tools/scrollkit/usage.h"
#include "vpc/core/exit_status.h"

namespace scrollkit {

namespace fs = std::filesystem;

namespace {

struct PlayOptions {
  bool headless = false;
  std::string frames;
  std::uint64_t frame_count = 0;  // from frames
  bool frames_given = false;
  std::string show;
};

// A file for the keys a demo leaves unread, removed when the tour ends.
class KeyReportFile {
 public:
  KeyReportFile() {
    std::string pattern = (fs::temp_directory_path() / "scrollkit-keys-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) {
      close(fd);
      path_ = pattern;
    }
  }
  ~KeyReportFile() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove(path_, ignored);
  }
  KeyReportFile(const KeyReportFile&) = delete;
  KeyReportFile& operator=(const KeyReportFile&) = delete;
  const fs::path& path() const { return path_; }
  void Clear() const { std::ofstream(path_, std::ios::trunc); }

 private:
  fs::path path_;
};

// The first key the demo left in the buffer, from lines "CHAR SCAN".
std::optional<vpc::Keystroke> FirstUnreadKey(const fs::path& report) {
  std::ifstream in(report);
  unsigned character = 0;
  unsigned scan = 0;
  if (!(in >> character >> scan) || character > 255 || scan > 255) return std::nullopt;
  return vpc::Keystroke{static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scan)};
}

bool IsEscape(const vpc::Keystroke& key) {
  return key.character == 27 && key.scan == 1;
}

// One show, in the window (or headless), until a key.
void PlayShow(const PlayOptions& options, const PackLayout& layout) {
  if (!IsShowFile(options.show)) {
    UsageError("play", "\"" + options.show + "\" is not a show file (NAME.show)");
  }
  const LoadedShow show = LoadShowOrExit(options.show);
  const std::optional<fs::path> executable = FindProgram(layout, show.effect);
  if (!executable) {
    std::cerr << "scrollkit: " << show.effect << " is not built or installed (looked in "
              << layout.programs.string() << ")\n";
    ExitWith(vpc::exit_status::kNotFound);
  }
  Launch launch;
  launch.executable = *executable;
  launch.folder = layout.data;
  launch.config.headless = options.headless;
  launch.config.frames = options.frame_count;
  if (options.headless) launch.config.keys = {vpc::Keystroke{32, 57}};
  launch.config.capture_dir = CurrentFolder().value_or(fs::path()).string();
  launch.config.show = show.substitution;
  const int status = RunToEnd(launch);
  if (status != 0) ExitWith(status);
}

void Play(PlayOptions options) {
  if (options.frames_given) {
    options.frame_count = WholeNumberOption("play", "--frames", options.frames, 1, kMaxFrames);
  }
  if (options.headless && !options.frames_given) {
    UsageError("play", "a headless tour needs --frames N (each demo then ends after frame N)");
  }
  const PackLayout layout = FindPackLayout();
  if (!options.show.empty()) {
    PlayShow(options, layout);
    return;
  }
  KeyReportFile report;
  if (report.path().empty()) {
    std::cerr << "scrollkit: cannot make a temporary file for the tour\n";
    ExitWith(vpc::exit_status::kSoftware);
  }
  int played = 0;
  for (std::string_view name : TourNames()) {
    const std::optional<fs::path> executable = FindProgram(layout, name);
    if (!executable) continue;
    ++played;
    std::cout << "scrollkit play: " << name << "\n" << std::flush;
    Launch launch;
    launch.executable = *executable;
    launch.folder = layout.data;
    launch.config.headless = options.headless;
    launch.config.frames = options.frame_count;
    // A headless showtext waits for a key: the same Space the demos get.
    if (options.headless) launch.config.keys = {vpc::Keystroke{32, 57}};
    launch.config.key_report = report.path().string();
    launch.config.capture_dir = CurrentFolder().value_or(fs::path()).string();
    report.Clear();
    const int status = RunToEnd(launch);
    if (status != 0) {
      std::cerr << "scrollkit: " << name << " ended with status " << status << "\n";
      ExitWith(status);
    }
    // A demo ends only on a waiting key, which it leaves unread; no key at
    // all means the window was closed, which ends the tour too.
    const std::optional<vpc::Keystroke> key = FirstUnreadKey(report.path());
    if (name == TourNames().back()) break;
    if (!key || IsEscape(*key)) break;
  }
  if (played == 0) {
    std::cerr << "scrollkit: no demo found in " << layout.programs.string() << "\n";
    ExitWith(vpc::exit_status::kNotFound);
  }
}

}  // namespace

void AddPlayCommand(CLI::App& app) {
  auto options = std::make_shared<PlayOptions>();
  CLI::App* play = app.add_subcommand(
      "play", "Play the demos one after another: Escape ends the tour, any other key moves on");
  play->add_flag("--headless", options->headless, "No window and no sound (needs --frames)");
  play->add_option("--frames", options->frames, "End each demo after its frame N")
      ->type_name("N")
      ->each([options](const std::string&) { options->frames_given = true; });
  play->add_option("SHOW", options->show, "A show file (NAME.show) to play instead of the tour")
      ->type_name("NAME.show");
  play->footer(
      "The demos run with the pack's data folder as their current folder, so the tour "
      "works from any folder; screenshots and recordings still go into the folder\n"
      "the tour was started from.\n\n" +
      HostKeysHelp());
  play->callback([options] { Play(*options); });
}

}  // namespace scrollkit
