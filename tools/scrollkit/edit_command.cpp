// SPDX-License-Identifier: MIT
#include "tools/scrollkit/edit_command.h"

#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cctype>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/edit/editor.h"
#include "tools/scrollkit/help_format.h"
#include "tools/scrollkit/launch.h"
#include "tools/scrollkit/pack.h"
#include "tools/scrollkit/usage.h"
#include "tools/shared/failure.h"
#include "tools/shared/input_file.h"
#include "tools/shared/output_files.h"
#include "vpc/base/exit_status.h"
#include "vpc/capture/picture.h"
#include "vpc/runner/keynames.h"

namespace scrollkit {

namespace {

namespace fs = std::filesystem;

// The window front, an executable of its own (tools/editwindow/).
constexpr std::string_view kEditWindow = "scrollkit-edit";

// Adds the `edit` subcommand, which either starts the window program or replays a script of events
// on an editor in this process. AddEditCommand binds the command line to one EditOptions, and its
// callback hands that to RunEdit. Without --headless, RunEdit launches the window and passes on
// its exit status. With it, ParseScript turns the whole script into ScriptLine entries before an
// editor exists, ScriptRunner plays them as EditEvents, and RunEdit then writes the picture and
// prints the status line. The clock and the held buttons live in the runner and carry over from
// line to line.
struct EditOptions {
  std::string file;
  bool headless = false;
  std::string script;
  std::string png;
  std::string recovery_folder;
};

// A coordinate of a script line: framebuffer pixels, or "gN", the middle of
// glyph pixel N in the view of the moment.
struct Coordinate {
  int value = 0;
  bool glyph = false;
};

// One line of a script, parsed before anything runs.
struct ScriptLine {
  // The kind decides which of the fields below ScriptRunner::Play reads; the others keep their
  // defaults.
  enum class Kind { kKeys, kMove, kPress, kRelease, kClick, kDrag, kWheel, kWait, kClose, kHold };
  Kind kind = Kind::kKeys;
  // Filled by `key` and `type` alone, one event a key: `key Ctrl+S Esc` is one entry with two
  // events.
  std::vector<edit::EditEvent> keys;
  // x2 and y2 are set by `drag` alone; the other pointer verbs use x1 and y1.
  Coordinate x1, y1, x2, y2;
  std::uint8_t button = 0;
  std::uint8_t modifiers = 0;
  int amount = 0;  // wheel steps, wait milliseconds
};

// The casts to unsigned char matter: tolower is undefined for the negative values a signed char
// can give.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// "Ctrl+Shift+Z", "Alt+Left", "F1", "a", "[": a key with its modifiers.
std::optional<edit::EditEvent> ParseKey(std::string_view name) {
  std::uint8_t modifiers = 0;
  // Prefixes come off in any order and any case until a pass finds none. "ctrl+Shift+Z" leaves "Z"
  // with bits 2 and 1 set. The bits are written as numbers here but tested through
  // EditEvent::kCtrl and kAlt below, so the two must agree.
  for (bool more = true; more && name.size() > 1;) {
    more = false;
    for (const auto& [prefix, bit] :
         {std::pair<std::string_view, std::uint8_t>{"Ctrl+", 2}, {"Shift+", 1}, {"Alt+", 4}}) {
      // Strictly longer, so that a prefix is not taken when nothing would be left to name a key:
      // "Ctrl++" becomes "+" with Ctrl.
      if (name.size() > prefix.size() && SameIgnoringCase(name.substr(0, prefix.size()), prefix)) {
        modifiers |= bit;
        name.remove_prefix(prefix.size());
        more = true;
      }
    }
  }
  std::optional<vpc::Keystroke> key = vpc::ParseKeyName(name);
  if (!key && name.size() == 1) return std::nullopt;
  if (!key) key = vpc::ParseKeyName(std::string(1, name[0]));
  if (!key) return std::nullopt;
  std::uint8_t character = key->character;
  // Only single letters change with a modifier. Ctrl keeps the low five bits, the ASCII control
  // code: 'S' is 0x53 and gives 0x13, as does 's'. Alt is tested first, so a letter with both has
  // character 0 and is known by its scan code and modifiers. Shift sets its bit but does not
  // change the letter's case.
  if (std::isalpha(character) != 0 && name.size() == 1) {
    if ((modifiers & edit::EditEvent::kAlt) != 0) {
      character = 0;
    } else if ((modifiers & edit::EditEvent::kCtrl) != 0) {
      character = static_cast<std::uint8_t>(character & 0x1F);
    }
  }
  return edit::EditEvent::Key(character, key->scan, modifiers);
}

std::optional<std::uint8_t> ParseButton(const std::string& word) {
  if (SameIgnoringCase(word, "left")) return edit::EditEvent::kLeftButton;
  if (SameIgnoringCase(word, "right")) return edit::EditEvent::kRightButton;
  if (SameIgnoringCase(word, "middle")) return edit::EditEvent::kMiddleButton;
  return std::nullopt;
}

// "12" is pixel 12 and "g12" glyph pixel 12. The number must use up the word: in "12px" stoi stops
// after two of four characters, so the word is refused. A lone "g" or a number too large for int
// makes stoi throw, which gives nullopt as well.
std::optional<Coordinate> ParseCoordinate(const std::string& word) {
  Coordinate c;
  std::string digits = word;
  if (!digits.empty() && digits[0] == 'g') {
    c.glyph = true;
    digits.erase(0, 1);
  }
  try {
    std::size_t used = 0;
    c.value = std::stoi(digits, &used);
    if (used != digits.size()) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return c;
}

// Throws on the first bad line, naming the script and the line, with the usage status. Since the
// caller parses before it makes an editor, a script with an error in its last line has no effect
// at all.
std::vector<ScriptLine> ParseScript(const std::string& name, const std::string& text) {
  std::vector<ScriptLine> script;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Counted before blank and comment lines are skipped, so the number in a message is the one a
    // text editor shows.
    ++number;
    const auto fail = [&](const std::string& why) {
      return tools::Failure(name + " line " + std::to_string(number) + ": " + why,
                            vpc::exit_status::kUsage);
    };
    // Cut before the verb is read, so it holds for `type` too: `type a#b` types only "a".
    if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string verb;
    if (!(words >> verb)) continue;
    std::vector<std::string> args;
    for (std::string word; words >> word;) args.push_back(word);
    ScriptLine entry;
    // Takes the first `count` words as positions and removes them from args, so what follows
    // (button, wheel steps, modifiers) starts at args[0]. It therefore has to run before
    // button_and_modifiers. The count is at most 4, the size of `targets`.
    const auto coordinates = [&](std::size_t count) {
      if (args.size() < count) throw fail(verb + " needs " + std::to_string(count) + " numbers");
      Coordinate* targets[] = {&entry.x1, &entry.y1, &entry.x2, &entry.y2};
      for (std::size_t i = 0; i < count; ++i) {
        const std::optional<Coordinate> c = ParseCoordinate(args[i]);
        if (!c) throw fail("\"" + args[i] + "\" is not a position (N or gN)");
        *targets[i] = *c;
      }
      args.erase(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(count));
    };
    // Reads all the words that are left: the button first when one is needed, then modifiers in
    // any order. A word that is no modifier fails the line, so extra numbers after a position do
    // not pass unnoticed.
    const auto button_and_modifiers = [&](bool needs_button) {
      std::size_t i = 0;
      if (needs_button) {
        const std::optional<std::uint8_t> button =
            args.empty() ? std::nullopt : ParseButton(args[0]);
        if (!button) throw fail(verb + " needs a button: left, right or middle");
        entry.button = *button;
        i = 1;
      }
      for (; i < args.size(); ++i) {
        if (SameIgnoringCase(args[i], "shift")) {
          entry.modifiers |= edit::EditEvent::kShift;
        } else if (SameIgnoringCase(args[i], "ctrl")) {
          entry.modifiers |= edit::EditEvent::kCtrl;
        } else if (SameIgnoringCase(args[i], "alt")) {
          entry.modifiers |= edit::EditEvent::kAlt;
        } else {
          throw fail("\"" + args[i] + "\" is not Shift, Ctrl or Alt");
        }
      }
    };
    if (verb == "key") {
      for (const std::string& key_name : args) {
        const std::optional<edit::EditEvent> key = ParseKey(key_name);
        if (!key) throw fail("\"" + key_name + "\" is not a key name");
        entry.keys.push_back(*key);
      }
    } else if (verb == "type") {
      // The text is taken from the line itself, since splitting into words would lose its spaces.
      // One separator is skipped and the rest is typed: `type ab` gives "ab", and with two spaces
      // after the verb the second one is typed. A bare `type` gives an entry without keys.
      const std::size_t at = line.find("type") + 4;
      const std::string typed = line.size() > at + 1 ? line.substr(at + 1) : "";
      for (const char c : typed) {
        const std::optional<edit::EditEvent> key = ParseKey(std::string(1, c));
        if (!key) throw fail("\"" + std::string(1, c) + "\" cannot be typed");
        entry.keys.push_back(*key);
      }
    } else if (verb == "move") {
      entry.kind = ScriptLine::Kind::kMove;
      coordinates(2);
      button_and_modifiers(false);
    } else if (verb == "press" || verb == "release" || verb == "click") {
      entry.kind = verb == "press"     ? ScriptLine::Kind::kPress
                   : verb == "release" ? ScriptLine::Kind::kRelease
                                       : ScriptLine::Kind::kClick;
      coordinates(2);
      button_and_modifiers(true);
    } else if (verb == "drag") {
      entry.kind = ScriptLine::Kind::kDrag;
      coordinates(4);
      button_and_modifiers(true);
    } else if (verb == "wheel" || verb == "wait") {
      entry.kind = verb == "wheel" ? ScriptLine::Kind::kWheel : ScriptLine::Kind::kWait;
      if (verb == "wheel") coordinates(2);
      if (args.empty()) throw fail(verb + " needs a number");
      try {
        entry.amount = std::stoi(args[0]);
      } catch (const std::exception&) {
        throw fail("\"" + args[0] + "\" is not a number");
      }
      // Play casts the amount to an unsigned 64-bit number; a negative one would throw the clock
      // far ahead.
      if (verb == "wait" && entry.amount < 0) throw fail("a wait is not negative");
      args.erase(args.begin());
      button_and_modifiers(false);
    } else if (verb == "close") {
      entry.kind = ScriptLine::Kind::kClose;
    } else if (verb == "hold") {
      entry.kind = ScriptLine::Kind::kHold;
    } else {
      throw fail("\"" + verb +
                 "\" is not an event (key, type, move, press, release, click, "
                 "drag, wheel, wait, close, hold)");
    }
    script.push_back(std::move(entry));
  }
  return script;
}

// Replays a script on the editor with a clock of its own that only waits move.
class ScriptRunner {
 public:
  // The editor's clock is a lambda that reads now_ through `this`, so the runner must stay at its
  // address while the editor lives.
  explicit ScriptRunner(const EditOptions& options)
      : editor_(edit::EditorOptions{[this] { return now_; },
                                    options.recovery_folder.empty()
                                        ? edit::DefaultRecoveryFolder()
                                        : fs::path(options.recovery_folder),
                                    3000}) {}

  edit::Editor& editor() { return editor_; }

  void Run(const std::vector<ScriptLine>& script) {
    for (const ScriptLine& line : script) {
      // A script may close the editor before its last line; the lines after that are dropped
      // without an error.
      if (editor_.Finished()) return;
      Play(line);
    }
  }

 private:
  // Glyph positions are worked out when the line is played, so "g5" follows a zoom made by an
  // earlier line. Each axis is asked for alone, with 0 for the other, whose result is thrown away.
  int X(const Coordinate& c) const {
    if (!c.glyph) return c.value;
    int x = 0, y = 0;
    editor_.GlyphToScreen(c.value, 0, x, y);
    return x;
  }
  int Y(const Coordinate& c) const {
    if (!c.glyph) return c.value;
    int x = 0, y = 0;
    editor_.GlyphToScreen(0, c.value, x, y);
    return y;
  }
  // Every pointer event carries the buttons held at that moment, so a `move` between `press` and
  // `release` drags.
  void Pointer(int x, int y, std::uint8_t modifiers, int wheel = 0) {
    editor_.Handle(edit::EditEvent::Pointer(x, y, buttons_, modifiers, wheel));
  }

  void Play(const ScriptLine& line) {
    switch (line.kind) {
      case ScriptLine::Kind::kKeys:
        for (const edit::EditEvent& key : line.keys) editor_.Handle(key);
        break;
      case ScriptLine::Kind::kMove:
        Pointer(X(line.x1), Y(line.y1), line.modifiers);
        break;
      case ScriptLine::Kind::kPress:
      case ScriptLine::Kind::kRelease:
      case ScriptLine::Kind::kClick: {
        // Worked out once: a click releases where it pressed even if the press changes the view.
        const int x = X(line.x1), y = Y(line.y1);
        if (line.kind != ScriptLine::Kind::kRelease) {
          buttons_ |= line.button;
          Pointer(x, y, line.modifiers);
        }
        if (line.kind != ScriptLine::Kind::kPress) {
          // Clears this button only; others pressed by earlier lines stay held.
          buttons_ = static_cast<std::uint8_t>(buttons_ & ~line.button);
          Pointer(x, y, line.modifiers);
        }
        break;
      }
      case ScriptLine::Kind::kDrag: {
        // Positions are taken at the start: the view may move while dragging.
        const int x1 = X(line.x1), y1 = Y(line.y1), x2 = X(line.x2), y2 = Y(line.y2);
        buttons_ |= line.button;
        Pointer(x1, y1, line.modifiers);
        // The longer axis advances one pixel a step, so the pointer skips none on it. From (10,10)
        // to (14,12) there are 4 steps: (11,10), (12,11), (13,11), (14,12). The 1 gives a drag
        // that goes nowhere one move between press and release.
        const int steps = std::max({std::abs(x2 - x1), std::abs(y2 - y1), 1});
        for (int i = 1; i <= steps; ++i)
          Pointer(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps, line.modifiers);
        buttons_ = static_cast<std::uint8_t>(buttons_ & ~line.button);
        Pointer(x2, y2, line.modifiers);
        break;
      }
      case ScriptLine::Kind::kWheel:
        Pointer(X(line.x1), Y(line.y1), line.modifiers, line.amount);
        break;
      case ScriptLine::Kind::kWait:
        // The clock moves before the tick, so the editor handles the tick at the new time.
        now_ += static_cast<std::uint64_t>(line.amount);
        editor_.Handle(edit::EditEvent::Tick());
        break;
      case ScriptLine::Kind::kClose:
        editor_.Handle(edit::EditEvent::Close());
        break;
      case ScriptLine::Kind::kHold:
        // Tests end the editor here, as a crash would (the recovery copy).
        std::cout << "holding: " << editor_.StatusLine() << std::endl;
        // pause returns after a signal whose handler returns, hence the loop. The endl above has
        // already flushed the line, so a test reading the output can see it before ending the
        // process.
        for (;;) pause();
    }
  }

  // Must stay declared before editor_: members are set up in this order, and the editor is built
  // with a clock that reads now_.
  std::uint64_t now_ = 0;
  std::uint8_t buttons_ = 0;
  edit::Editor editor_;
};

// Each pixel holds red, green and blue from bit 16 down, and the casts drop what lies above:
// 0x00FF8040 becomes the bytes FF, 80, 40. The vector is expected to hold kWidth * kHeight pixels,
// since the size is not checked here.
vpc::Picture ToPicture(const std::vector<std::uint32_t>& pixels) {
  vpc::Picture picture{edit::kWidth, edit::kHeight, {}};
  picture.rgb.reserve(pixels.size() * 3);
  for (const std::uint32_t pixel : pixels) {
    picture.rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
    picture.rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
    picture.rgb.push_back(static_cast<std::uint8_t>(pixel));
  }
  return picture;
}

void RunEdit(const EditOptions& options) {
  if (!options.headless) {
    if (!options.script.empty() || !options.png.empty())
      throw UsageFailure("edit", "--script and --png go with --headless");
    const PackLayout layout = FindPackLayout();
    const std::optional<fs::path> window = FindProgram(layout, kEditWindow);
    if (!window) {
      throw tools::Failure("the editor's window " + std::string(kEditWindow) + " is not in " +
                               layout.programs.string(),
                           vpc::exit_status::kNotFound);
    }
    Launch launch;
    launch.executable = *window;
    // The editor's live preview plays its show through this same tool.
    std::error_code unknown;
    const fs::path self = fs::read_symlink("/proc/self/exe", unknown);
    // If the link cannot be read, the window is started without --tool instead of failing.
    if (!unknown) launch.args.push_back("--tool=" + self.string());
    if (!options.file.empty()) launch.args.push_back(options.file);
    const int status = RunToEnd(launch);
    // The window's own exit status becomes this command's.
    if (status != 0) throw tools::SilentStop(status);
    return;
  }
  if (options.script.empty()) throw UsageFailure("edit", "--headless needs --script FILE");
  if (!options.png.empty()) {
    // Checked before anything is read or written, so that the picture cannot replace the script or
    // the font.
    tools::RefuseOutputOntoInput({options.png}, {options.script, options.file});
  }
  const std::vector<std::uint8_t> bytes = tools::ReadFileBytes(options.script, tools::kAnyInput);
  const std::vector<ScriptLine> script =
      ParseScript(options.script, std::string(bytes.begin(), bytes.end()));
  ScriptRunner runner(options);
  const bool opened = runner.editor().OpenAtStart(
      options.file.empty() ? std::nullopt : std::optional<fs::path>(options.file));
  // Kept now because the script's events may change the editor's status. A file that fails to open
  // does not stop the replay: the script runs, the picture and status line come out, and only then
  // does the command end with kBadData.
  const std::string open_failure = opened ? "" : runner.editor().status();
  runner.Run(script);
  // Brings the framebuffer up to date with the last event before it is copied.
  runner.editor().Redraw();
  if (!options.png.empty()) {
    std::string error;
    if (!vpc::WritePng(options.png, ToPicture(runner.editor().Framebuffer()), error))
      throw tools::FileFailure(error);
  }
  std::cout << "status: " << runner.editor().StatusLine() << "\n";
  if (!opened) throw tools::Failure(open_failure, vpc::exit_status::kBadData);
}

}  // namespace

void AddEditCommand(CLI::App& app) {
  // Shared because parsing happens after this function has returned: the options write into these
  // fields by reference, and the callback's copy of the pointer keeps them alive.
  auto options = std::make_shared<EditOptions>();
  CLI::App* command = app.add_subcommand(
      "edit", "Draw a font with the mouse: glyphs, sizes, palette, undo without limit");
  command->add_option("FILE", options->file,
                      "The font (NAME.GLY; its palette is NAME.PAL beside it); none: a new font");
  command->add_flag("--headless", options->headless,
                    "No window: replay --script, write --png, perform the saves it asks for "
                    "(without it the editor opens its window)");
  command->add_option("--script", options->script, "The events to replay (see below)");
  command->add_option("--png", options->png, "Where the final picture (640x480) goes");
  command->add_option("--recovery-folder", options->recovery_folder,
                      "Where recovery copies go (default $XDG_STATE_HOME/scrollkit, else "
                      "~/.local/state/scrollkit)");
  command->footer(
      "A script has one event a line ('#' starts a comment):\n"
      "  key NAME...        keys: a, A, [, Esc, F1, Del, Ctrl+S, Ctrl+Shift+Z, Alt+Left\n"
      "  type TEXT          the rest of the line, one key a character\n"
      "  move X Y [MODS]    the pointer\n"
      "  press|release|click X Y BUTTON [MODS]   BUTTON left, right or middle\n"
      "  drag X1 Y1 X2 Y2 BUTTON [MODS]          press, move step by step, release\n"
      "  wheel X Y STEPS [MODS]   positive zooms in\n"
      "  wait MS            the editor's clock moves on (the recovery copy)\n"
      "  close              the window's close button\n"
      "  hold               stop here until the process is ended\n"
      "X and Y are pixels of the 640x480 picture, or gN: the middle of glyph pixel N in\n"
      "the view of the moment. MODS: Shift, Ctrl, Alt. The last status line is printed\n"
      "as 'status: ...'.\n" +
      ExitStatusHelp("0 ended; 64 a bad command line or script; 65 a file that cannot be "
                     "opened (after the script); 70 a picture or save that cannot be written; "
                     "127 the editor's window is not installed."));
  command->callback(Guarded("edit", [options] { RunEdit(*options); }));
}

}  // namespace scrollkit
