// SPDX-License-Identifier: MIT
// The tour in a real X server (Xvfb, with evilwm for fullscreen): one window
// for the menu and every program, owned by one process and never unmapped;
// its size, place and fullscreen survive the change of demo; the key overlay comes
// and goes; Escape leads back to the menu and out; keys reach glyedit as in
// its own window; a run-time error shows on the tour's page and on stderr;
// a show plays in the tour's window.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run.h"
#include "tests/support/wait.h"
#include "tests/support/x_session.h"
#include "vpc/runner/runner_config.h"

namespace {

using namespace std::chrono_literals;
using wintest::WindowedProgram;
using wintest::XServer;
namespace fs = std::filesystem;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr auto kPatience = sktest::kGenerousDeadline;

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

using sktest::WaitUntil;

class TourWindowTest : public ::testing::Test {
 protected:
  // simple in a window of its own opened full screen, its font beside it.
  std::unique_ptr<WindowedProgram> StartSimpleFullScreen(vpc::RunnerConfig config = {}) {
    config.fullscreen = true;
    sktest::CopyDataFile("FONT000.GLY", folder_.path());
    sktest::CopyDataFile("FONT000.PAL", folder_.path());
    return std::make_unique<WindowedProgram>(
        *server_, "simple", folder_.path(),
        std::vector<std::string>{std::string(vpc::kRunnerVariable) + "=" +
                                 vpc::EncodeRunnerConfig(config)});
  }
  static void SetUpTestSuite() {
    if (!wintest::HaveProgram("Xvfb")) return;
    server_ = XServer::Start(kScreenWidth, kScreenHeight, start_error_).release();
    if (server_ == nullptr || !wintest::HaveProgram("evilwm")) return;
    // A window manager, for fullscreen; Xvfb alone has none.
    wm_ = fork();
    if (wm_ == 0) {
      setenv("DISPLAY", server_->display().c_str(), 1);
      execlp("evilwm", "evilwm", "-fn", "fixed", static_cast<char*>(nullptr));
      _exit(127);
    }
    WaitUntil([] {
      return server_->Run("xprop -root _NET_SUPPORTED 2>/dev/null").find("FULLSCREEN") !=
             std::string::npos;
    });
  }
  static void TearDownTestSuite() {
    if (wm_ > 0) {
      kill(wm_, SIGTERM);
      waitpid(wm_, nullptr, 0);
      wm_ = -1;
    }
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    if (!wintest::HaveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_NE(server_, nullptr) << start_error_;
    for (const char* tool : {"xdotool", "xwd", "convert", "xwininfo", "xprop", "evilwm"}) {
      ASSERT_TRUE(wintest::HaveProgram(tool)) << tool << " is missing";
    }
    ASSERT_TRUE(fs::exists(sktest::BuildDir() / "scrollkit-tour"));
    ASSERT_TRUE(fs::exists(sktest::BuildDir() / "FONT000.GLY")) << "the pack's fonts are needed";
  }

  std::string Run(const std::string& command) const { return Trimmed(server_->Run(command)); }
  std::string Title(const std::string& window) const {
    return Run("xdotool getwindowname " + window + " 2>/dev/null");
  }
  bool TitleBecomes(const std::string& window, const std::string& title) const {
    return WaitUntil([&] { return Title(window) == title; });
  }
  std::string Geometry(const std::string& window) const {
    const std::string text = Run("xdotool getwindowgeometry " + window + " 2>/dev/null");
    const auto at = text.find("Geometry: ");
    return at == std::string::npos ? "" : text.substr(at + 10);
  }
  // Where the window is on the screen, "X,Y" as xdotool reports it.
  std::string Position(const std::string& window) const {
    const std::string text = Run("xdotool getwindowgeometry " + window + " 2>/dev/null");
    const auto at = text.find("Position: ");
    if (at == std::string::npos) return "";
    const auto end = text.find(' ', at + 10);
    return text.substr(at + 10, end == std::string::npos ? std::string::npos : end - at - 10);
  }
  bool Fullscreen(const std::string& window) const {
    return Run("xprop -id " + window + " _NET_WM_STATE").find("_NET_WM_STATE_FULLSCREEN") !=
           std::string::npos;
  }
  void Type(const std::string& window, const std::string& keys) const {
    server_->Run("xdotool windowfocus --sync " + window + " 2>/dev/null");
    server_->Run("xdotool " + keys);
  }
  // Pixels of the overlay's yellow frame and key names: the text colour 14.
  int YellowPixels(const std::string& window) const {
    const std::optional<wintest::Image> shot = wintest::ShootWindow(*server_, window);
    if (!shot) return -1;
    int count = 0;
    for (std::size_t i = 0; i + 2 < shot->rgb.size(); i += 3) {
      if (shot->rgb[i] == 0xFF && shot->rgb[i + 1] == 0xFF && shot->rgb[i + 2] == 0x55) ++count;
    }
    return count;
  }

  static XServer* server_;
  static std::string start_error_;
  static pid_t wm_;
  sktest::TempDir folder_;
};

XServer* TourWindowTest::server_ = nullptr;
std::string TourWindowTest::start_error_;
pid_t TourWindowTest::wm_ = -1;

// Samples the window all along: its owner's process and whether it is
// mapped. Any other owner or an unmapped sample is a fault.
class WindowWatch {
 public:
  WindowWatch(const XServer& server, std::string window, std::string owner)
      : server_(server), window_(std::move(window)), owner_(std::move(owner)) {
    thread_ = std::thread([this] {
      while (!stop_) {
        const std::string map = server_.Run("xwininfo -id " + window_ + " 2>&1");
        const std::string pid = Trimmed(server_.Run("xdotool getwindowpid " + window_ + " 2>&1"));
        ++samples_;
        if (map.find("Map State: IsViewable") == std::string::npos) faults_.push_back(map);
        if (pid != owner_) faults_.push_back("owner " + pid);
      }
    });
  }
  ~WindowWatch() { Stop(); }
  WindowWatch(const WindowWatch&) = delete;
  WindowWatch& operator=(const WindowWatch&) = delete;
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int samples() const { return samples_; }
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  const XServer& server_;
  std::string window_;
  std::string owner_;
  std::atomic<bool> stop_{false};
  std::atomic<int> samples_{0};
  std::vector<std::string> faults_;
  std::thread thread_;
};

TEST_F(TourWindowTest, ThreeDemosShareOneWindowThatKeepsItsSizeAndFullscreen) {
  WindowedProgram tour(*server_, "scrollkit", folder_.path(), {}, {"play"});
  const std::string window = tour.WaitForWindow();
  ASSERT_FALSE(window.empty()) << tour.ErrorOutput();
  ASSERT_TRUE(TitleBecomes(window, "scrollkit tour")) << Title(window);
  const std::string owner = Run("xdotool getwindowpid " + window);
  ASSERT_FALSE(owner.empty());
  WindowWatch watch(*server_, window, owner);

  // The menu opens on simple: Enter runs it.
  Type(window, "key Return");
  ASSERT_TRUE(TitleBecomes(window, "scrollkit tour - simple")) << Title(window);

  // F1: the overlay of the tour's keys, gone again after a few seconds;
  // the demo goes on meanwhile. The menu (all yellow frames and titles)
  // stays until the demo's first picture.
  constexpr int kFewYellow = 300;
  ASSERT_TRUE(WaitUntil([&] { return YellowPixels(window) < kFewYellow; }))
      << "the menu stayed: " << YellowPixels(window);
  Type(window, "key F1");
  EXPECT_TRUE(WaitUntil([&] { return YellowPixels(window) > 4 * kFewYellow; }))
      << "no overlay appeared: " << YellowPixels(window);
  EXPECT_TRUE(WaitUntil([&] { return YellowPixels(window) < kFewYellow; }))
      << "the overlay stayed: " << YellowPixels(window);
  EXPECT_EQ(Title(window), "scrollkit tour - simple");

  server_->Run("xdotool windowsize --sync " + window + " 800 600");
  ASSERT_TRUE(WaitUntil([&] { return Geometry(window) == "800x600"; })) << Geometry(window);
  Type(window, "key Right");
  ASSERT_TRUE(TitleBecomes(window, "scrollkit tour - sinestrip")) << Title(window);
  EXPECT_EQ(Geometry(window), "800x600");

  Type(window, "key alt+Return");
  ASSERT_TRUE(WaitUntil([&] { return Fullscreen(window); })) << "Alt+Enter made no fullscreen";
  const std::string full = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight);
  ASSERT_TRUE(WaitUntil([&] { return Geometry(window) == full; })) << Geometry(window);
  Type(window, "key Right");
  ASSERT_TRUE(TitleBecomes(window, "scrollkit tour - bouncer")) << Title(window);
  EXPECT_TRUE(Fullscreen(window));
  EXPECT_EQ(Geometry(window), full);

  // Escape: back to the menu, in the same window; Escape again: the end.
  Type(window, "key Escape");
  ASSERT_TRUE(TitleBecomes(window, "scrollkit tour")) << Title(window);
  watch.Stop();
  EXPECT_GT(watch.samples(), 10);
  EXPECT_TRUE(watch.faults().empty()) << watch.faults().front();
  Type(window, "key Escape");
  EXPECT_EQ(tour.WaitForExit(kPatience), 0) << tour.ErrorOutput();
}

// The same keys into glyedit in its own window and in the tour's: the font
// each saves is the same, byte for byte.
TEST_F(TourWindowTest, KeysReachGlyeditAsInItsOwnWindow) {
  const std::string keys = "key space Next Insert Right Insert F5 F2 Down Insert alt+s Escape";
  const fs::path own = folder_ / "own";
  const fs::path toured = folder_ / "toured";
  for (const fs::path& dir : {own, toured}) {
    fs::create_directories(dir);
    sktest::CopyDataFile("FONT000.GLY", dir);
    sktest::CopyDataFile("FONT000.PAL", dir);
  }
  {
    WindowedProgram glyedit(*server_, "glyedit", own, {}, {"FONT000"});
    const std::string window = glyedit.WaitForWindow();
    ASSERT_FALSE(window.empty()) << glyedit.ErrorOutput();
    Type(window, keys);
    ASSERT_EQ(glyedit.WaitForExit(kPatience), 0) << glyedit.ErrorOutput();
  }
  WindowedProgram tour(*server_, "scrollkit", folder_.path(), {},
                       {"play", "--font", (toured / "FONT000").string()});
  const std::string window = tour.WaitForWindow();
  ASSERT_FALSE(window.empty()) << tour.ErrorOutput();
  ASSERT_TRUE(TitleBecomes(window, "scrollkit tour")) << Title(window);
  // glyedit is the last of the menu: two rows down, three to the right.
  Type(window, "key Down Down Right Right Right Return");
  ASSERT_TRUE(WaitUntil([&] { return Title(window).starts_with("scrollkit tour - glyedit"); }))
      << Title(window);
  Type(window, keys);
  // glyedit ends on Escape, and the tour is back on its menu.
  ASSERT_TRUE(TitleBecomes(window, "scrollkit tour")) << Title(window);
  Type(window, "key Escape");
  ASSERT_EQ(tour.WaitForExit(kPatience), 0) << tour.ErrorOutput();

  const auto original = sktest::ReadBytes(sktest::BuildDir() / "FONT000.GLY");
  const auto saved_own = sktest::ReadBytes(own / "FONT000.GLY");
  EXPECT_NE(saved_own, original) << "the keys changed nothing";
  EXPECT_EQ(sktest::ReadBytes(toured / "FONT000.GLY"), saved_own);
}

// Without --font the editor edits FONT000 in the user's fonts folder, copied
// there from the pack first; what Alt+S saves stays there, and the next
// tour edits it again instead of a fresh copy.
TEST_F(TourWindowTest, TheEditorSavesIntoTheUsersFontsFolder) {
  const fs::path data_home = folder_ / "data";
  const fs::path fonts = data_home / "scrollkit" / "fonts";
  const auto original = sktest::ReadBytes(sktest::BuildDir() / "FONT000.GLY");
  const auto edit = [&](const std::string& keys) {
    WindowedProgram tour(*server_, "scrollkit", folder_.path(),
                         {"XDG_DATA_HOME=" + data_home.string()}, {"play"});
    const std::string window = tour.WaitForWindow();
    ASSERT_FALSE(window.empty()) << tour.ErrorOutput();
    ASSERT_TRUE(TitleBecomes(window, "scrollkit tour")) << Title(window);
    Type(window, "key Down Down Right Right Right Return");
    ASSERT_TRUE(WaitUntil([&] { return Title(window).starts_with("scrollkit tour - glyedit"); }))
        << Title(window) << tour.ErrorOutput();
    Type(window, keys);
    ASSERT_TRUE(TitleBecomes(window, "scrollkit tour")) << Title(window);
    Type(window, "key Escape");
    ASSERT_EQ(tour.WaitForExit(kPatience), 0) << tour.ErrorOutput();
  };
  edit("key space Next Insert Right Insert alt+s Escape");
  const auto saved = sktest::ReadBytes(fonts / "FONT000.GLY");
  EXPECT_NE(saved, original) << "the save did not reach " << fonts;
  EXPECT_EQ(sktest::ReadBytes(fonts / "FONT000.PAL"),
            sktest::ReadBytes(sktest::BuildDir() / "FONT000.PAL"));
  EXPECT_EQ(sktest::ReadBytes(sktest::BuildDir() / "FONT000.GLY"), original)
      << "the pack's own font changed";
  edit("key space Escape");
  EXPECT_EQ(sktest::ReadBytes(fonts / "FONT000.GLY"), saved) << "the saved font was copied over";
}

TEST_F(TourWindowTest, WithFramesEachDemoEndsByItselfAndTheTourAfterTheLast) {
  WindowedProgram tour(*server_, "scrollkit", folder_.path(), {},
                       {"play", "--frames", "20", "simple", "sinestrip"});
  ASSERT_FALSE(tour.WaitForWindow().empty()) << tour.ErrorOutput();
  EXPECT_EQ(tour.WaitForExit(kPatience), 0) << tour.ErrorOutput();
}

TEST_F(TourWindowTest, LoopGoesRoundBothWaysUntilEscape) {
  WindowedProgram tour(*server_, "scrollkit", folder_.path(), {},
                       {"play", "--loop", "simple", "sinestrip"});
  const std::string window = tour.WaitForWindow();
  ASSERT_FALSE(window.empty()) << tour.ErrorOutput();
  ASSERT_TRUE(TitleBecomes(window, "scrollkit tour - simple")) << Title(window);
  for (const auto& [key, next] : {std::pair{"Right", "sinestrip"}, std::pair{"Right", "simple"},
                                  std::pair{"Left", "sinestrip"}, std::pair{"space", "simple"}}) {
    Type(window, std::string("key ") + key);
    ASSERT_TRUE(TitleBecomes(window, std::string("scrollkit tour - ") + next))
        << key << ": " << Title(window);
  }
  Type(window, "key Escape");
  EXPECT_EQ(tour.WaitForExit(kPatience), 0) << tour.ErrorOutput();
}

// A window moved by its user stays where it was put while the tour goes
// from demo to demo (each one a process of its own).
TEST_F(TourWindowTest, TheWindowKeepsItsPlaceFromDemoToDemo) {
  WindowedProgram tour(*server_, "scrollkit", folder_.path(), {},
                       {"play", "--loop", "simple", "sinestrip"});
  const std::string window = tour.WaitForWindow();
  ASSERT_FALSE(window.empty()) << tour.ErrorOutput();
  ASSERT_TRUE(TitleBecomes(window, "scrollkit tour - simple")) << Title(window);
  const std::string first = Position(window);
  server_->Run("xdotool windowmove --sync " + window + " 123 87");
  std::string placed;
  ASSERT_TRUE(WaitUntil([&] {
    placed = Position(window);
    return !placed.empty() && placed != first;
  })) << "the window did not move from "
      << first;
  for (const char* next : {"sinestrip", "simple"}) {
    Type(window, "key Right");
    ASSERT_TRUE(TitleBecomes(window, std::string("scrollkit tour - ") + next)) << Title(window);
    EXPECT_EQ(Position(window), placed) << next;
  }
  Type(window, "key Escape");
  EXPECT_EQ(tour.WaitForExit(kPatience), 0) << tour.ErrorOutput();
}

// scrollkit play NAME.show: the show's effect runs in the tour's window,
// owned by scrollkit-tour, and Escape ends it as any demo of the tour.
TEST_F(TourWindowTest, AShowPlaysInTheToursWindow) {
  const std::string show = "effect = \"simple\"\ntext = \"A SHOW IN THE TOUR\"\n";
  sktest::WriteBytes(folder_ / "mine.show", {show.begin(), show.end()});
  WindowedProgram tour(*server_, "scrollkit", folder_.path(), {}, {"play", "mine.show"});
  const std::string window = tour.WaitForWindow();
  ASSERT_FALSE(window.empty()) << tour.ErrorOutput();
  ASSERT_TRUE(TitleBecomes(window, "scrollkit tour - simple")) << Title(window);
  const std::string owner = Run("xdotool getwindowpid " + window);
  std::ifstream comm("/proc/" + owner + "/comm");
  std::string name;
  std::getline(comm, name);
  EXPECT_EQ(name, "scrollkit-tour");
  Type(window, "key Escape");
  EXPECT_EQ(tour.WaitForExit(kPatience), 0) << tour.ErrorOutput();
}

// The window's close button ends the demo as in its own window, and the tour.
TEST_F(TourWindowTest, ClosingTheWindowEndsTheProgramAndTheTour) {
  WindowedProgram tour(*server_, "scrollkit", folder_.path(), {}, {"play", "simple", "water"});
  const std::string window = tour.WaitForWindow();
  ASSERT_FALSE(window.empty()) << tour.ErrorOutput();
  ASSERT_TRUE(TitleBecomes(window, "scrollkit tour - simple")) << Title(window);
  server_->Run(std::string(X_CLOSE) + " " + window);
  EXPECT_EQ(tour.WaitForExit(kPatience), 0) << tour.ErrorOutput();
}

TEST_F(TourWindowTest, ARunTimeErrorShowsItsMessageAndLeadsBackToTheMenu) {
  WindowedProgram tour(*server_, "scrollkit", folder_.path(), {},
                       {"play", "--font", (folder_ / "NOSUCH").string()});
  const std::string window = tour.WaitForWindow();
  ASSERT_FALSE(window.empty()) << tour.ErrorOutput();
  ASSERT_TRUE(TitleBecomes(window, "scrollkit tour")) << Title(window);
  Type(window, "key Down Down Right Right Right Return");
  ASSERT_TRUE(TitleBecomes(window, "scrollkit tour - glyedit")) << Title(window);
  // Past the help screen glyedit opens the font, which is not there.
  Type(window, "key space");
  ASSERT_TRUE(TitleBecomes(window, "scrollkit tour - glyedit stopped")) << Title(window);
  EXPECT_TRUE(WaitUntil([&] {
    return tour.ErrorOutput().find("scrollkit: glyedit: Runtime error 002 at ") !=
           std::string::npos;
  })) << tour.ErrorOutput();
  // The message on the page: white text on the black page.
  const std::optional<wintest::Image> page = wintest::ShootWindow(*server_, window);
  ASSERT_TRUE(page.has_value());
  int white = 0;
  for (std::size_t i = 0; i + 2 < page->rgb.size(); i += 3) {
    if (page->rgb[i] == 0xFF && page->rgb[i + 1] == 0xFF && page->rgb[i + 2] == 0xFF) ++white;
  }
  EXPECT_GT(white, 1000) << "no message on the page";
  Type(window, "key space");
  ASSERT_TRUE(TitleBecomes(window, "scrollkit tour")) << Title(window);
  Type(window, "key Escape");
  EXPECT_EQ(tour.WaitForExit(kPatience), 0) << tour.ErrorOutput();
}

// The menu with the pointer: the entry under it is chosen as the arrows
// choose (Enter then runs it), and a click runs it at once. At 960 x 720 a
// pixel of the 640 x 400 menu is 1.5 x 1.8 of the window; the entries are
// cells of 160 x 100 from row 20, four to a row.
struct MenuPointerCase {
  const char* name;
  int entry;
  const char* then;  // xdotool's, once the pointer is on the entry
  const char* runs;
};

void PrintTo(const MenuPointerCase& c, std::ostream* out) {
  *out << c.name;
}

class TourMenuPointerTest : public TourWindowTest,
                            public ::testing::WithParamInterface<MenuPointerCase> {};

TEST_P(TourMenuPointerTest, TheEntryUnderThePointerIsTheOneThatRuns) {
  const MenuPointerCase& c = GetParam();
  WindowedProgram tour(*server_, "scrollkit", folder_.path(), {}, {"play"});
  const std::string window = tour.WaitForWindow();
  ASSERT_FALSE(window.empty()) << tour.ErrorOutput();
  ASSERT_TRUE(TitleBecomes(window, "scrollkit tour")) << Title(window);
  ASSERT_TRUE(WaitUntil([&] { return Geometry(window) == "960x720"; })) << Geometry(window);
  const int x = (c.entry % 4) * 160 + 80;
  const int y = 20 + (c.entry / 4) * 100 + 50;
  // From the title row (no entry) onto the entry: a window that opens under
  // a pointer at rest chooses nothing by it. A pointer that reaches the
  // window before its first picture is drawn has no place in the menu yet,
  // so the way onto the entry is made again until the program runs.
  const std::string runs = std::string("scrollkit tour - ") + c.runs;
  const bool started = WaitUntil([&] {
    if (Title(window) == runs) return true;
    Type(window, "mousemove --window " + window + " 480 10");
    Type(window, "mousemove --window " + window + " " + std::to_string(x * 3 / 2) + " " +
                     std::to_string(y * 9 / 5));
    Type(window, c.then);
    return WaitUntil([&] { return Title(window) == runs; }, std::chrono::milliseconds(3000));
  });
  ASSERT_TRUE(started) << Title(window);
  Type(window, "key Escape");
  ASSERT_TRUE(TitleBecomes(window, "scrollkit tour")) << Title(window);
  Type(window, "key Escape");
  EXPECT_EQ(tour.WaitForExit(kPatience), 0) << tour.ErrorOutput();
}

INSTANTIATE_TEST_SUITE_P(
    Menu, TourMenuPointerTest,
    ::testing::Values(MenuPointerCase{"HoverThenEnter", 1, "key Return", "sinestrip"},
                      MenuPointerCase{"Click", 2, "click 1", "bouncer"},
                      MenuPointerCase{"ClickOnTheSecondRow", 4, "click 1", "pingpong"}),
    [](const ::testing::TestParamInfo<MenuPointerCase>& c) { return c.param.name; });

// --window and --fullscreen of scrollkit play shape the tour's window, and
// the same of scrollkit run a program's own window (through its request).
TEST_F(TourWindowTest, PlayWindowOptionOpensTheToursWindowAtThatSize) {
  WindowedProgram tour(*server_, "scrollkit", folder_.path(), {},
                       {"play", "--window", "640x480", "simple"});
  const std::string window = tour.WaitForWindow();
  ASSERT_FALSE(window.empty()) << tour.ErrorOutput();
  EXPECT_TRUE(WaitUntil([&] { return Geometry(window) == "640x480"; })) << Geometry(window);
  EXPECT_FALSE(Fullscreen(window));
  Type(window, "key Escape");
  EXPECT_EQ(tour.WaitForExit(kPatience), 0) << tour.ErrorOutput();
}

TEST_F(TourWindowTest, PlayFullscreenOpensTheToursWindowFullScreen) {
  WindowedProgram tour(*server_, "scrollkit", folder_.path(), {}, {"play", "--fullscreen"});
  const std::string window = tour.WaitForWindow();
  ASSERT_FALSE(window.empty()) << tour.ErrorOutput();
  ASSERT_TRUE(WaitUntil([&] { return Fullscreen(window); })) << "not full screen";
  const std::string full = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight);
  EXPECT_TRUE(WaitUntil([&] { return Geometry(window) == full; })) << Geometry(window);
  Type(window, "key Escape");
  EXPECT_EQ(tour.WaitForExit(kPatience), 0) << tour.ErrorOutput();
}

TEST_F(TourWindowTest, RunFullscreenOpensTheProgramsWindowFullScreen) {
  const std::unique_ptr<WindowedProgram> simple = StartSimpleFullScreen();
  const std::string window = simple->WaitForWindow();
  ASSERT_FALSE(window.empty()) << simple->ErrorOutput();
  ASSERT_TRUE(WaitUntil([&] { return Fullscreen(window); })) << "not full screen";
  const std::string full = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight);
  EXPECT_TRUE(WaitUntil([&] { return Geometry(window) == full; })) << Geometry(window);
  // Alt+Enter switches back.
  Type(window, "key alt+Return");
  EXPECT_TRUE(WaitUntil([&] { return !Fullscreen(window); })) << "still full screen";
  Type(window, "key space");
  EXPECT_EQ(simple->WaitForExit(kPatience), 0) << simple->ErrorOutput();
}

// A demo that ends by itself while its window is full screen (here after
// --frames 20) keeps its last picture with how it ended over it (white on
// blue) until a key; one ended by a typed key closes at once.
TEST_F(TourWindowTest, ADemoEndingFullScreenSaysHowItEndedUntilAKey) {
  vpc::RunnerConfig config;
  config.frames = 20;
  const std::unique_ptr<WindowedProgram> simple = StartSimpleFullScreen(config);
  const std::string window = simple->WaitForWindow();
  ASSERT_FALSE(window.empty()) << simple->ErrorOutput();
  ASSERT_TRUE(WaitUntil([&] { return Fullscreen(window); })) << "not full screen";
  const auto white_on_blue = [&] {
    const std::optional<wintest::Image> shot = wintest::ShootWindow(*server_, window);
    if (!shot) return std::pair{0, 0};
    int white = 0;
    int blue = 0;
    for (std::size_t i = 0; i + 2 < shot->rgb.size(); i += 3) {
      const std::uint8_t r = shot->rgb[i], g = shot->rgb[i + 1], b = shot->rgb[i + 2];
      if (r == 0xFF && g == 0xFF && b == 0xFF) ++white;
      if (r == 0x00 && g == 0x00 && b == 0xAA) ++blue;
    }
    return std::pair{white, blue};
  };
  ASSERT_TRUE(WaitUntil([&] {
    const auto [white, blue] = white_on_blue();
    return white > 1000 && blue > 10000;
  })) << "no box of how it ended";
  EXPECT_TRUE(simple->Running()) << "the window closed with nothing said";
  Type(window, "key space");
  EXPECT_EQ(simple->WaitForExit(kPatience), 0) << simple->ErrorOutput();
}

TEST_F(TourWindowTest, ADemoEndedByAKeyFullScreenClosesAtOnce) {
  const std::unique_ptr<WindowedProgram> simple = StartSimpleFullScreen();
  const std::string window = simple->WaitForWindow();
  ASSERT_FALSE(window.empty()) << simple->ErrorOutput();
  ASSERT_TRUE(WaitUntil([&] { return Fullscreen(window); })) << "not full screen";
  Type(window, "key space");
  EXPECT_EQ(simple->WaitForExit(kPatience), 0) << simple->ErrorOutput();
}

}  // namespace
