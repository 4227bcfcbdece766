// SPDX-License-Identifier: MIT
#include "tools/tour/tour.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "tools/tour/canvas.h"
#include "tools/tour/menu.h"
#include "tools/tour/session.h"
#include "tools/tour/user_fonts.h"
#include "vpc/base/exit_status.h"
#include "vpc/base/screen_geometry.h"
#include "vpc/capture/screenshot.h"
#include "vpc/capture/text_cursor.h"
#include "vpc/core/clock.h"
#include "vpc/core/pc_keys.h"
#include "vpc/hosts/sdl/tour_window.h"

namespace tour {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using vpc::sdl::TourEvent;

namespace {

constexpr auto kOverlayTime = std::chrono::seconds(3);
constexpr auto kBlackHold = std::chrono::seconds(1);
constexpr auto kQuitGrace = std::chrono::seconds(3);
// The text cursor blinks at the pace of the window host's.
constexpr auto kCursorPhase =
    std::chrono::nanoseconds(vpc::kCursorPhase * 1'000'000'000ull / vpc::kDotsPerSecond);
constexpr const char* kPackFont = "FONT000";

// True for the press of the named key, not its release. The scan code must match, and so must the
// character, except that 0xE0 is accepted too, as the separate arrow keys of an extended keyboard
// report it. An unknown name matches nothing.
bool IsKey(const vpc::Keystroke& key, std::string_view name) {
  const vpc::PcKey* pc_key = vpc::FindKeyByName(name);
  return pc_key != nullptr && !key.is_break && key.scan == (pc_key->normal >> 8) &&
         (key.character == (pc_key->normal & 0xFF) || key.character == 0xE0);
}

class Tour {
 public:
  // Keeps a reference, so the options must outlive the tour.
  explicit Tour(const TourOptions& options) : o_(options) {}

  int Run() {
    std::string error;
    if (!window_.Open(kTitle, error, o_.window)) {
      std::cerr << "scrollkit: the tour's window: " << error << "\n";
      return vpc::exit_status::kNoWindow;
    }
    if (o_.menu) {
      menu_ = LoadMenu(o_.art, o_.names);
      ShowMenu();
    } else {
      Start(0);
    }
    while (!done_) {
      const std::span<pollfd> fds = session_ ? session_->WaitFds() : std::span<pollfd>{};
      waits_.assign(fds.begin(), fds.end());
      if (o_.signals >= 0) waits_.push_back({o_.signals, POLLIN, 0});
      Handle(window_.Wait(Timeout(), waits_));
      std::copy_n(waits_.begin(), fds.size(), fds.begin());
      if (o_.signals >= 0 && waits_.back().revents != 0) TakeSignal();
      Follow();
    }
    return status_;
  }

  int signal_number() const { return signal_number_; }

 private:
  static constexpr const char* kTitle = "scrollkit tour";

  enum class Page { kMenu, kProgram, kError };

  int Count() const { return static_cast<int>(o_.names.size()); }
  const std::string& Name(int index) const { return o_.names[static_cast<std::size_t>(index)]; }
  // Programs in all_keys receive F1 as well, and do not count as demos: in a menu tour Neighbour
  // skips them, and their end leads back to the menu.
  bool GetsEveryKey(int index) const {
    return std::find(o_.all_keys.begin(), o_.all_keys.end(), Name(index)) != o_.all_keys.end();
  }

  // ---- Pages ------------------------------------------------------------------
  void ShowMenu() {
    page_ = Page::kMenu;
    window_.SetTitle(kTitle);
    DrawMenu(menu_, chosen_, MenuNote(), canvas_);
    ShowCanvas();
  }

  std::string MenuNote() const {
    if (!note_.empty()) return note_;
    if (Name(chosen_) != "glyedit") return {};
    fs::path font = o_.font;
    if (font.empty()) {
      std::string ignored;  // the editor's start tells it
      const std::optional<fs::path> folder = UserFontsFolder(ignored);
      if (!folder) return {};
      font = *folder / kPackFont;
    }
    return "edits " + ShortPath(font) + ", Alt+S saves";
  }

  // What glyedit edits (no extension): the --font, or else the pack's font
  // in the user's own fonts folder, copied there first if absent, so that
  // what Alt+S saves is kept.
  std::optional<fs::path> EditedFont(std::string& error) const {
    if (!o_.font.empty()) return o_.font;
    const std::optional<fs::path> folder = UserFontsFolder(error);
    if (!folder || !ProvideUserFont(o_.data, *folder, kPackFont, error)) return std::nullopt;
    return *folder / kPackFont;
  }

  struct EditedFile {
    fs::path font;  // no extension
    std::optional<fs::file_time_type> stamp;
  };
  static std::optional<fs::file_time_type> Stamp(const fs::path& font) {
    std::error_code failed;
    const fs::file_time_type time = fs::last_write_time(fs::path(font).concat(".GLY"), failed);
    return failed ? std::nullopt : std::optional(time);
  }

  // After the editor: where a save went, on the console and the menu.
  void TellWhereTheFontWent() {
    if (!edited_) return;
    const EditedFile edited = *edited_;
    edited_.reset();
    const std::optional<fs::file_time_type> stamp = Stamp(edited.font);
    if (!stamp || stamp == edited.stamp) return;
    const std::string where = ShortPath(fs::path(edited.font).concat(".GLY"));
    std::cout << "scrollkit play: glyedit saved " << where << "\n" << std::flush;
    note_ = "saved " + where;
  }

  void Start(int index) {
    pictured_ = false;
    current_ = index;
    chosen_ = index;
    note_.clear();
    intent_.reset();
    overlay_until_.reset();
    SessionRequest request;
    request.name = Name(index);
    request.executable = o_.programs / request.name;
    request.folder = o_.data;
    request.config.frames = o_.frames;
    request.config.capture_dir = o_.capture.string();
    request.config.show = o_.show;
    edited_.reset();
    if (request.name == "glyedit") {
      std::string error;
      const std::optional<fs::path> font = EditedFont(error);
      if (!font) return Stopped(request.name, error);
      request.folder = font->parent_path();
      request.args = {font->filename().string()};
      edited_ = EditedFile{*font, Stamp(*font)};
    }
    std::cout << "scrollkit play: " << request.name << "\n" << std::flush;
    std::string error;
    session_ = Session::Start(request, error);
    if (!session_) return Stopped(request.name, error);
    page_ = Page::kProgram;
    caption_.clear();
    SetProgramTitle();
    started_ = Clock::now();
  }

  void SetProgramTitle() {
    std::string title = std::string(kTitle) + " - " + Name(current_);
    if (!caption_.empty()) title += " - " + caption_;
    window_.SetTitle(title);
  }

  void Stopped(const std::string& name, const std::string& message) {
    std::cerr << "scrollkit: " << name << ": " << message << "\n";
    page_ = Page::kError;
    window_.SetTitle(std::string(kTitle) + " - " + name + " stopped");
    DrawErrorPage(name, message, o_.menu, canvas_);
    ShowCanvas();
  }

  // ---- Moving on ---------------------------------------------------------------
  bool IsDemo(int index) const { return !GetsEveryKey(index); }

  // The next (step +1) or previous (-1) demo from the current one; nullopt
  // past the end of a tour that does not go round.
  std::optional<int> Neighbour(int step) const {
    const bool round = o_.menu || o_.loop;
    // Going up to Count() lets the search come round to the current program itself, so a menu with
    // a single demo repeats it. The bound also ends the search when there is no demo at all.
    for (int i = 1; i <= Count(); ++i) {
      int index = current_ + step * i;
      if (!round && (index < 0 || index >= Count())) break;
      // The second addition is for negative indexes: with 5 programs, stepping back from 0 gives
      // -1, and -1 % 5 is -1, which becomes 4.
      index = (index % Count() + Count()) % Count();
      if (!o_.menu || IsDemo(index)) return index;
    }
    if (step < 0 && !round) return current_;  // before the first: the first again
    return std::nullopt;
  }

  // Chooses what follows a program that ended with success. A demo that ended without a key, or on
  // a key other than Esc and Left, leads to the next one. An empty next means the menu, or the end
  // of a tour without one.
  void AfterProgram() {
    const bool demo = IsDemo(current_);
    std::optional<int> next;
    if (!demo || !intent_) {
      if (!demo && o_.menu) return ShowMenu();
      next = Neighbour(+1);
    } else if (IsKey(*intent_, "Esc")) {
      // Without a menu next stays empty, so Esc ends the tour below.
      if (o_.menu) return ShowMenu();
    } else {
      next = Neighbour(IsKey(*intent_, "Left") ? -1 : +1);
    }
    if (next) return Start(*next);
    if (o_.menu) return ShowMenu();
    done_ = true;
  }

  // ---- Events ------------------------------------------------------------------
  // SIGINT, SIGTERM or SIGHUP: the tour closes as when its window is closed.
  void TakeSignal() {
    signalfd_siginfo info{};
    if (read(o_.signals, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return;
    if (signal_number_ == 0) signal_number_ = static_cast<int>(info.ssi_signo);
    Close();
  }

  void Close() {
    if (session_) {
      quitting_ = true;
      if (!quit_by_) quit_by_ = Clock::now() + kQuitGrace;
      session_->Send({.kind = vpc::tour::MessageKind::kClose});
    } else {
      done_ = true;
    }
  }

  void Handle(const TourEvent& event) {
    switch (event.kind) {
      case TourEvent::Kind::kKey:
        return OnKey(event.key);
      case TourEvent::Kind::kClose:
        return Close();
      case TourEvent::Kind::kScreenshot: {
        int w = 0;
        int h = 0;
        window_.PictureArea(w, h);
        vpc::Captures captures(page_ == Page::kProgram ? Name(current_) : "tour", o_.capture);
        captures.WriteScreenshot(canvas_.pixels, canvas_.width, canvas_.height, w, h);
        return;
      }
      case TourEvent::Kind::kToggleRecording:
        if (session_) session_->Send({.kind = vpc::tour::MessageKind::kToggleRecording});
        return;
      case TourEvent::Kind::kPointer:
        return OnPointer(event);
      default:
        return;
    }
  }

  void OnKey(const vpc::Keystroke& key) {
    switch (page_) {
      case Page::kMenu:
        return OnMenuKey(key);
      case Page::kError:
        if (o_.menu) return ShowMenu();
        done_ = true;
        return;
      case Page::kProgram:
        break;
    }
    if (!session_) return;
    if (IsDemo(current_)) {
      // F1 is kept from the demo and does not count as its intent. Before the first present state_
      // holds nothing of this program, so drawing waits.
      if (IsKey(key, "F1")) {
        overlay_until_ = Clock::now() + kOverlayTime;
        if (session_->HasPresented()) Draw();
        return;
      }
      // Later keys do not change the decision, though they are still sent to the program.
      if (!intent_) intent_ = key;
    }
    session_->Send({.kind = vpc::tour::MessageKind::kKey, .key = key});
  }

  void OnMenuKey(const vpc::Keystroke& key) {
    int chosen = chosen_;
    if (IsKey(key, "Esc")) {
      done_ = true;
      return;
    }
    if (IsKey(key, "Enter")) return Start(chosen_);
    // Left and Right run through the whole list across row ends. Up and Down stay put when there
    // is no cell in that direction: with 10 programs, Down from 7 would be 11 and is ignored.
    if (IsKey(key, "Left")) chosen = std::max(chosen - 1, 0);
    if (IsKey(key, "Right")) chosen = std::min(chosen + 1, Count() - 1);
    if (IsKey(key, "Up") && chosen >= kMenuColumns) chosen -= kMenuColumns;
    if (IsKey(key, "Down") && chosen + kMenuColumns < Count()) chosen += kMenuColumns;
    if (chosen == chosen_) return;
    chosen_ = chosen;
    note_.clear();
    ShowMenu();
  }

  // The pointer on the menu: the entry it moves onto is chosen as by the
  // arrows, and a left click on an entry (down and up on the same one)
  // runs it as Enter does. On a stopped program's page a click is a key.
  void OnPointer(const TourEvent& event) {
    const bool left_down = (event.buttons & TourEvent::kLeftButton) != 0;
    const bool pressed = left_down && !left_held_;
    const bool released = !left_down && left_held_;
    left_held_ = left_down;
    if (page_ == Page::kError) {
      if (released) {
        if (o_.menu) return ShowMenu();
        done_ = true;
      }
      return;
    }
    if (page_ != Page::kMenu) {
      pointer_known_ = false;
      return;
    }
    const int entry = MenuEntryAt(event.x, event.y, Count());
    if (pressed) pressed_entry_ = entry;
    if (released) {
      const int clicked = pressed_entry_;
      pressed_entry_ = -1;
      if (clicked >= 0 && clicked == entry) return Start(entry);
    }
    // The first place the menu learns of (the window opened or came back
    // under a pointer at rest) chooses nothing: only a move onto an entry.
    const bool moved_onto = pointer_known_ && entry != hovered_;
    pointer_known_ = true;
    hovered_ = entry;
    if (!moved_onto || entry < 0 || entry == chosen_) return;
    chosen_ = entry;
    note_.clear();
    ShowMenu();
  }

  // ---- The running program -------------------------------------------------------
  // How long the window may wait: until the cursor blinks or the overlay goes.
  int Timeout() const {
    if (quit_by_) return MillisecondsUntil(*quit_by_);
    if (page_ != Page::kProgram || !session_) return -1;
    std::optional<Clock::time_point> wake;
    if (session_->HasPresented() && CursorShows(state_)) {
      const auto phases = (Clock::now() - started_) / kCursorPhase + 1;
      wake = started_ + phases * kCursorPhase;
    }
    if (overlay_until_ && (!wake || *overlay_until_ < *wake)) wake = overlay_until_;
    if (!wake) return -1;
    return MillisecondsUntil(*wake);
  }

  static int MillisecondsUntil(Clock::time_point wake) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now());
    return static_cast<int>(std::max<std::int64_t>(left.count(), 0));
  }

  // Takes what the program sent, shows its newest screen, and moves on once
  // it ended.
  void Follow() {
    if (!session_) return;
    // A program that does not end when the window closes (or a signal
    // closes it) does not keep the tour: the session stops it.
    if (quit_by_ && Clock::now() >= *quit_by_) {
      done_ = true;
      return;
    }
    for (const vpc::tour::Message& message : session_->TakeMessages()) {
      switch (message.kind) {
        case vpc::tour::MessageKind::kTone:
          window_.StartTone(message.number);
          break;
        case vpc::tour::MessageKind::kSilence:
          window_.StopTone();
          break;
        case vpc::tour::MessageKind::kCaption:
          caption_ = std::string(vpc::tour::CaptionOf(message));
          SetProgramTitle();
          break;
        default:
          break;
      }
    }
    if (page_ == Page::kProgram) {
      bool fresh = session_->TakeScreen(state_);
      if (overlay_until_ && Clock::now() >= *overlay_until_) {
        overlay_until_.reset();
        fresh = true;
      }
      // Until the program's first picture the window keeps what it showed:
      // the menu or the last program's last screen. A demo's first present
      // is often the black screen of its mode set, one retrace before its
      // first frame, so black screens of its first moments are held back.
      if (fresh && !pictured_) {
        pictured_ = !IsBlackScreen(state_) || Clock::now() - started_ >= kBlackHold;
        fresh = pictured_;
      }
      if (pictured_ && (fresh || CursorOn() != cursor_on_)) Draw();
    }
    const std::optional<int> status = session_->Status();
    if (!status) return;
    const std::string name = session_->name();
    const std::string last_line = session_->LastLine();
    session_.reset();
    window_.StopTone();
    TellWhereTheFontWent();
    if (quitting_) {
      done_ = true;
      return;
    }
    if (*status != vpc::exit_status::kOk) {
      if (!o_.menu) status_ = *status;
      return Stopped(name, last_line.rfind("Runtime error", 0) == 0
                               ? last_line
                               : "ended with exit status " + std::to_string(*status));
    }
    AfterProgram();
  }

  bool CursorOn() const {
    return CursorShows(state_) && ((Clock::now() - started_) / kCursorPhase) % 2 == 0;
  }

  // A page of the tour's own (menu, error), drawn whole.
  void ShowCanvas() {
    // The canvas no longer matches drawn_, so the next Draw must paint the whole screen.
    drawn_valid_ = false;
    window_.Show(canvas_.pixels, canvas_.width, canvas_.height, 0, canvas_.height - 1);
  }

  // The program's screen. In mode 13h with the same colours only the rows
  // of video memory that changed since the last drawing are drawn again.
  void Draw() {
    cursor_on_ = CursorOn();
    const bool overlay = overlay_until_.has_value();
    int first = 0;
    int last = -1;
    if (drawn_valid_ && !overlay && !overlay_drawn_ && state_.mode == 0x13 && drawn_.mode == 0x13 &&
        drawn_.dac == state_.dac) {
      constexpr auto kRow = static_cast<std::size_t>(vpc::kGraphicsWidth);
      const auto row_differs = [&](int y) {
        const std::size_t start = static_cast<std::size_t>(y) * kRow;
        return std::memcmp(&drawn_.video[start], &state_.video[start], kRow) != 0;
      };
      first = 0;
      last = 199;
      while (first <= last && !row_differs(first)) ++first;
      while (last >= first && !row_differs(last)) --last;
      if (first > last) return;
      DrawGraphicsRows(state_, first, last, canvas_);
      std::memcpy(&drawn_.video[static_cast<std::size_t>(first) * kRow],
                  &state_.video[static_cast<std::size_t>(first) * kRow],
                  static_cast<std::size_t>(last - first + 1) * kRow);
    } else {
      DrawMachineScreen(state_, cursor_on_, canvas_);
      if (overlay) DrawKeyOverlay(canvas_);
      drawn_ = state_;
      drawn_valid_ = true;
      last = canvas_.height - 1;
    }
    overlay_drawn_ = overlay;
    window_.Show(canvas_.pixels, canvas_.width, canvas_.height, first, last);
  }

  const TourOptions& o_;
  vpc::sdl::TourWindow window_;
  std::vector<MenuEntry> menu_;
  Canvas canvas_;
  Page page_ = Page::kMenu;
  int chosen_ = 0;
  int current_ = 0;
  int hovered_ = -1;            // the menu entry under the pointer, -1: none
  bool pointer_known_ = false;  // hovered_ is where the pointer was last seen on this menu
  int pressed_entry_ = -1;      // the entry the left button went down on
  bool left_held_ = false;
  std::string note_;
  std::unique_ptr<Session> session_;
  std::optional<EditedFile> edited_;  // the font glyedit edits, as it was
  vpc::MachineState state_;
  std::string caption_;
  Clock::time_point started_;
  std::optional<vpc::Keystroke> intent_;
  std::optional<Clock::time_point> overlay_until_;
  bool cursor_on_ = false;
  bool pictured_ = false;  // the program showed something but black
  // The program's screen as last drawn, to find the rows that changed.
  vpc::MachineState drawn_;
  bool drawn_valid_ = false;
  bool overlay_drawn_ = false;
  bool quitting_ = false;
  std::optional<Clock::time_point> quit_by_;  // when a program asked to close must be gone
  std::vector<pollfd> waits_;                 // the session's and the signals' descriptors
  int signal_number_ = 0;                     // the signal that closed the tour
  bool done_ = false;
  int status_ = 0;
};

}  // namespace

int RunTour(const TourOptions& options, int& signal_number) {
  signal_number = 0;
  if (options.names.empty()) return vpc::exit_status::kNotFound;
  Tour tour(options);
  const int status = tour.Run();
  signal_number = tour.signal_number();
  return status;
}

}  // namespace tour
