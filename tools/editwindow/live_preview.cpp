// SPDX-License-Identifier: MIT
#include "tools/editwindow/live_preview.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "roster_programs.h"
#include "tools/shared/quoted_string.h"
#include "vpc/base/atomic_file.h"

namespace editwindow {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// How long the font keeps still after a change before the program starts
// again: a run of quick changes (a few strokes) restarts it once.
constexpr auto kSettle = std::chrono::milliseconds(60);
// How long a stopped program may take to end before it is killed.
constexpr auto kEndGrace = std::chrono::milliseconds(1000);

// The effects a show can play: the pack's demos that take a show.
std::vector<std::string_view> Effects() {
  std::vector<std::string_view> effects;
  for (const roster::Program& program : roster::kPrograms)
    if (program.kind == roster::Kind::kDemo && program.takes_show) effects.push_back(program.name);
  return effects;
}

// Every glyph of the font in code order, so each one passes by.
std::string EveryGlyph(const fontmodel::FontModel& model) {
  std::string text;
  for (int code = 33; code < 256; ++code)
    if (model.HasGlyph(code)) text += static_cast<char>(code);
  return text + "    ";
}

std::string LastLine(const fs::path& log) {
  std::ifstream in(log);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

}  // namespace

LivePreview::LivePreview(fs::path scrollkit) : scrollkit_(std::move(scrollkit)) {}

LivePreview::~LivePreview() {
  Stop();
}

std::string_view LivePreview::effect() const {
  const std::vector<std::string_view> effects = Effects();
  return effects.empty() ? std::string_view{} : effects[effect_ % effects.size()];
}

void LivePreview::Toggle(const fontmodel::FontModel& model) {
  if (on_) {
    Stop();
    on_ = false;
    return;
  }
  trouble_.clear();
  on_ = Start(model);
}

void LivePreview::NextEffect(const fontmodel::FontModel& model) {
  ++effect_;
  if (on_) {
    Stop();
    on_ = Start(model);
  }
}

int LivePreview::Follow(const fontmodel::FontModel& model) {
  if (!on_) return -1;
  if (child_ > 0) {
    int status = 0;
    if (waitpid(child_, &status, WNOHANG) == child_) {
      // The preview's window was closed, or its program stopped by itself.
      child_ = -1;
      on_ = false;
      const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      if (!clean) trouble_ = "the preview stopped: " + LastLine(folder_.path() / "preview.log");
      return -1;
    }
  }
  const std::uint64_t revision = model.Revision();
  if (revision != seen_revision_) {
    seen_revision_ = revision;
    changed_at_ = Clock::now();
  }
  if (revision == shown_revision_) return -1;
  const auto still = Clock::now() - changed_at_;
  if (still < kSettle) {
    return static_cast<int>(
               std::chrono::duration_cast<std::chrono::milliseconds>(kSettle - still).count()) +
           1;
  }
  Stop();
  on_ = Start(model);
  return -1;
}

bool LivePreview::Start(const fontmodel::FontModel& model) {
  if (!folder_.made()) {
    trouble_ = folder_.error();
    return false;
  }
  const fs::path& folder = folder_.path();
  const std::vector<std::uint8_t> font = model.FontBytes();
  const std::vector<std::uint8_t> palette = model.PaletteBytes();
  const std::string show = "# The font being edited, in " + std::string(effect()) +
                           ".\neffect = \"" + std::string(effect()) +
                           "\"\nfont = \"PREVIEW.GLY\"\npalette = \"PREVIEW.PAL\"\n"
                           "case = \"as written\"\ntext = " +
                           tools::QuotedString(EveryGlyph(model), tools::kTomlQuoting) + "\n";
  std::string error;
  if (!vpc::WriteFileAtomically(folder / "PREVIEW.GLY", font, error, vpc::Durability::kUnsynced) ||
      !vpc::WriteFileAtomically(folder / "PREVIEW.PAL", palette, error,
                                vpc::Durability::kUnsynced) ||
      !vpc::WriteFileAtomically(
          folder / "preview.show",
          std::span(reinterpret_cast<const std::uint8_t*>(show.data()), show.size()), error,
          vpc::Durability::kUnsynced)) {
    trouble_ = error;
    return false;
  }
  shown_revision_ = seen_revision_ = model.Revision();

  // Everything the child needs is made before the fork: a child of a
  // process with threads may only call what is safe after fork.
  const std::string tool = scrollkit_.string();
  const std::string show_path = (folder / "preview.show").string();
  const std::string log = (folder / "preview.log").string();
  std::array<const char*, 7> argv{tool.c_str(),      "run",   "--window", "640x480",
                                  show_path.c_str(), nullptr, nullptr};
  // The preview's window opens without taking the keyboard from the
  // editor, so the next key still goes to the font.
  std::vector<const char*> environment;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (!std::string_view(*entry).starts_with("SDL_WINDOW_NO_ACTIVATION_WHEN_SHOWN="))
      environment.push_back(*entry);
  environment.push_back("SDL_WINDOW_NO_ACTIVATION_WHEN_SHOWN=1");
  environment.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) {
    trouble_ = "cannot start the preview: fork failed";
    return false;
  }
  if (child == 0) {
    // The preview ends with the editor, also when the editor is killed.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(0);
    const int null_in = open("/dev/null", O_RDONLY);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (null_in >= 0) dup2(null_in, 0);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    execve(argv[0], const_cast<char* const*>(argv.data()),
           const_cast<char* const*>(environment.data()));
    _exit(127);
  }
  child_ = child;
  return true;
}

void LivePreview::Stop() {
  if (child_ <= 0) return;
  kill(child_, SIGTERM);
  const auto deadline = Clock::now() + kEndGrace;
  while (waitpid(child_, nullptr, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  child_ = -1;
}

}  // namespace editwindow
