// SPDX-License-Identifier: MIT
// The window host in a real X server (Xvfb): the window's size, its picture
// pixel for pixel against the headless run, the keys from the X keyboard,
// and the host's own key Alt+Enter.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run.h"
#include "tests/support/snapshot_picture.h"
#include "tests/support/wait.h"
#include "tests/support/x_session.h"
#include "vpc/base/exit_status.h"
#include "vpc/capture/picture.h"
#include "vpc/hosts/sdl/scale.h"
#include "vpc/runner/runner_config.h"

namespace {

using wintest::Image;
using wintest::WindowedProgram;
using wintest::XServer;

constexpr int kScreenWidth = 1800;
constexpr int kScreenHeight = 1300;

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!wintest::HaveProgram("Xvfb")) return;
    server_ = XServer::Start(kScreenWidth, kScreenHeight, start_error_).release();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    if (!wintest::HaveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_NE(server_, nullptr) << start_error_;
    for (const char* tool : {"xdotool", "xwd", "convert"}) {
      ASSERT_TRUE(wintest::HaveProgram(tool)) << tool << " is missing";
    }
    PutFont(folder_.path());
  }

  // simple's FONT000 files: the build's, or a small hand-made pair.
  static void PutFont(const sktest::fs::path& dir) {
    if (sktest::fs::exists(sktest::BuildDir() / "FONT000.GLY") &&
        sktest::fs::exists(sktest::BuildDir() / "FONT000.PAL")) {
      sktest::CopyDataFile("FONT000.GLY", dir);
      sktest::CopyDataFile("FONT000.PAL", dir);
      return;
    }
    std::vector<sktest::GlyphRecord> glyphs;
    for (int code = 33; code <= 93; ++code) {
      const auto c = static_cast<std::uint8_t>(code);
      glyphs.push_back(sktest::NumberedGlyph(c, static_cast<std::uint8_t>(5 + code % 4), 24,
                                             static_cast<std::uint8_t>(1 + code % 50)));
    }
    glyphs.push_back({32, 6, 24, std::vector<std::uint8_t>(6 * 24, 0)});
    sktest::WriteBytes(dir / "FONT000.GLY", sktest::FontFileBytes(glyphs));
    std::vector<std::uint8_t> palette;
    for (int i = 0; i < 256; ++i) {
      palette.push_back(static_cast<std::uint8_t>(i * 5 % 64));
      palette.push_back(static_cast<std::uint8_t>(i * 11 % 64));
      palette.push_back(static_cast<std::uint8_t>(63 - i % 64));
    }
    sktest::WriteBytes(dir / "FONT000.PAL", palette);
  }

  // Types keys with the X keyboard into `window` (xdotool arguments).
  void Type(const std::string& window, const std::string& keys) {
    server_->Run("xdotool windowfocus " + window + " 2>/dev/null");
    server_->Run("xdotool " + keys);
  }

  static std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }

  static XServer* server_;
  static std::string start_error_;
  sktest::TempDir folder_;
};

XServer* WindowTest::server_ = nullptr;
std::string WindowTest::start_error_;

// A runner request for the window host that writes the keys left unread.
std::string KeyReportRequest(const sktest::fs::path& report) {
  vpc::RunnerConfig config;
  config.key_report = report.string();
  return std::string(vpc::kRunnerVariable) + "=" + vpc::EncodeRunnerConfig(config);
}

using sktest::PictureOf;

TEST_F(WindowTest, OpensAt960x720AndAKeyEndsTheProgram) {
  WindowedProgram simple(*server_, "simple", folder_.path());
  const std::string window = simple.WaitForWindow();
  ASSERT_FALSE(window.empty()) << simple.ErrorOutput();
  const std::string geometry = wintest::WaitForSize(*server_, window, 960, 720);
  EXPECT_NE(geometry.find("Geometry: 960x720"), std::string::npos) << geometry;
  ASSERT_TRUE(wintest::WaitForPicture(*server_, window, 960, 720)) << "the window shows nothing";
  Type(window, "key space");
  EXPECT_EQ(simple.WaitForExit(sktest::kGenerousDeadline), 0) << simple.ErrorOutput();
}

TEST_F(WindowTest, AltEnterIsTheHostsKeyAndNeverReachesTheProgram) {
  const auto report = folder_ / "keys.txt";
  WindowedProgram simple(*server_, "simple", folder_.path(), {KeyReportRequest(report)});
  const std::string window = simple.WaitForWindow();
  ASSERT_FALSE(window.empty()) << simple.ErrorOutput();
  ASSERT_TRUE(wintest::WaitForPicture(*server_, window, 960, 720)) << "the window shows nothing";
  // A key ends simple at its next frame; after each Alt+Enter the window
  // goes on to show new frames. (Xvfb has no window manager to make the
  // window full screen, so its size stays.)
  Type(window, "key alt+Return");
  EXPECT_TRUE(wintest::ShowsNewPictures(*server_, window, 960, 720, 2))
      << "Alt+Enter ended the program";
  EXPECT_TRUE(simple.Running()) << "Alt+Enter ended the program";
  Type(window, "key alt+Return");
  EXPECT_TRUE(wintest::ShowsNewPictures(*server_, window, 960, 720, 2))
      << "Alt+Enter ended the program";
  EXPECT_TRUE(simple.Running()) << "Alt+Enter ended the program";
  Type(window, "key x");
  ASSERT_EQ(simple.WaitForExit(sktest::kGenerousDeadline), 0) << simple.ErrorOutput();
  std::ifstream in(report);
  std::stringstream keys;
  keys << in.rdbuf();
  EXPECT_EQ(keys.str(), "120 45\n");
}

TEST_F(WindowTest, ClosingTheWindowEndsTheProgram) {
  WindowedProgram simple(*server_, "simple", folder_.path());
  const std::string window = simple.WaitForWindow();
  ASSERT_FALSE(window.empty()) << simple.ErrorOutput();
  ASSERT_TRUE(wintest::WaitForPicture(*server_, window, 960, 720)) << "the window shows nothing";
  server_->Run(std::string(X_CLOSE) + " " + window);
  EXPECT_EQ(simple.WaitForExit(sktest::kGenerousDeadline), 0) << simple.ErrorOutput();
}

TEST_F(WindowTest, AProgramThatOnlyPrintsOpensNoWindow) {
  // Without a display a window could not open: the program would fail.
  WindowedProgram glyedit(*server_, "glyedit", folder_.path(), {"DISPLAY"});
  EXPECT_EQ(glyedit.WaitForExit(sktest::kGenerousDeadline), 0) << glyedit.ErrorOutput();
  EXPECT_EQ(glyedit.ErrorOutput(), "");
}

// The help screen of glyedit is text mode: the window shows the headless
// picture, sharply scaled to 960 x 720, and a cursor that blinks in one cell.
TEST_F(WindowTest, TextScreenShowsTheHeadlessPictureAndABlinkingCursor) {
  const auto dump = folder_ / "dump";
  const sktest::RunResult headless = sktest::RunScrollkit(
      {"run", "--headless", "--dump", dump.string(), "glyedit", "FONT000"}, folder_.path());
  ASSERT_EQ(headless.exit_code, vpc::exit_status::kKeysRanOut) << headless.err;
  const vpc::Picture picture = PictureOf(sktest::ReadSnapshot(sktest::ReadFile(dump, 1)));
  ASSERT_EQ(picture.width, 640);
  std::vector<std::uint32_t> packed(640 * 400);
  for (std::size_t i = 0; i < packed.size(); ++i) {
    packed[i] = std::uint32_t{picture.rgb[3 * i]} << 16 |
                std::uint32_t{picture.rgb[3 * i + 1]} << 8 | picture.rgb[3 * i + 2];
  }
  vpc::sdl::SharpScaler scaler;
  scaler.Configure(640, 400, 960, 720);
  std::vector<std::uint32_t> expected(960 * 720);
  scaler.Scale(packed, 0, 720, reinterpret_cast<std::uint8_t*>(expected.data()), 960 * 4);

  WindowedProgram glyedit(*server_, "glyedit", folder_.path(), {}, {"FONT000"});
  const std::string window = glyedit.WaitForWindow();
  ASSERT_FALSE(window.empty()) << glyedit.ErrorOutput();
  ASSERT_TRUE(wintest::WaitForPicture(*server_, window, 960, 720)) << "the window shows nothing";
  // Shots until both the cursor's phases were seen, and at least six: it is
  // on for 8 frames and off for 8 (114 ms each).
  int shots = 0;
  int exact_shots = 0;
  int left = 960, right = -1, top = 720, bottom = -1;
  const auto take = [&](const Image& shot) {
    ++shots;
    bool exact = true;
    for (int y = 0; y < 720; ++y) {
      for (int x = 0; x < 960; ++x) {
        const std::uint8_t* p = shot.At(x, y);
        const std::uint32_t seen = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
        if (seen == expected[static_cast<std::size_t>(y * 960 + x)]) continue;
        exact = false;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    if (exact) ++exact_shots;
    return shots >= 6 && exact_shots > 0 && exact_shots < shots;
  };
  wintest::ShootUntil(*server_, window, 960, 720, take);
  ASSERT_GT(shots, 0) << "no shot of 960 x 720";
  EXPECT_GT(exact_shots, 0) << "no shot shows the text screen as the headless run";
  ASSERT_LT(exact_shots, shots) << "the cursor never showed";
  // An underline of one cell: 8 x 2 pixels at 1.5 x 1.8, blends included.
  EXPECT_LE(right - left + 1, 14) << "cursor from x " << left << " to " << right;
  EXPECT_LE(bottom - top + 1, 6) << "cursor from y " << top << " to " << bottom;
}

// The X keyboard gives the BIOS keystrokes: simple ends at the first one and
// the key report lists what was left in the buffer.
struct TypedKey {
  const char* name;
  const char* xdotool;
  const char* left_in_buffer;
};

void PrintTo(const TypedKey& key, std::ostream* out) {
  *out << "xdotool " << key.xdotool;
}

class WindowKeyTest : public WindowTest, public ::testing::WithParamInterface<TypedKey> {};

TEST_P(WindowKeyTest, ArrivesAsTheBiosKeystroke) {
  const auto report = folder_ / "keys.txt";
  WindowedProgram simple(*server_, "simple", folder_.path(), {KeyReportRequest(report)});
  const std::string window = simple.WaitForWindow();
  ASSERT_FALSE(window.empty()) << simple.ErrorOutput();
  Type(window, GetParam().xdotool);
  ASSERT_EQ(simple.WaitForExit(sktest::kGenerousDeadline), 0) << simple.ErrorOutput();
  std::ifstream in(report);
  std::stringstream keys;
  keys << in.rdbuf();
  EXPECT_EQ(keys.str(), GetParam().left_in_buffer) << GetParam().xdotool;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WindowKeyTest,
    ::testing::Values(
        TypedKey{"Letter", "key a", "97 30\n"}, TypedKey{"ShiftLetter", "key shift+a", "65 30\n"},
        // Alt+S also makes a text event under X; only the key counts.
        TypedKey{"AltLetter", "key alt+s", "0 31\n"},
        TypedKey{"CtrlLetter", "key ctrl+c", "3 46\n"}, TypedKey{"FunctionKey", "key F1", "0 59\n"},
        TypedKey{"ShiftFunctionKey", "key shift+F10", "0 93\n"},
        TypedKey{"GreyHome", "key Home", "0 71\n"}, TypedKey{"KeypadHome", "key KP_Home", "0 71\n"},
        TypedKey{"KeypadPlus", "key KP_Add", "43 78\n"}, TypedKey{"Escape", "key Escape", "27 1\n"},
        // Alt with keypad digits: one keystroke, when Alt goes up.
        TypedKey{"AltKeypadNumber", "keydown alt key KP_End KP_Down KP_Next keyup alt", "123 0\n"},
        // F11 is not delivered, so the next key is the first.
        TypedKey{"F11IsDropped", "key F11 key b", "98 48\n"}),
    [](const ::testing::TestParamInfo<TypedKey>& param_info) { return param_info.param.name; });

// At a window size where every PC pixel is 5 x 6 screen pixels the window
// shows a headless frame exactly, between black bars.
struct RenderPath {
  const char* name;
  std::vector<std::string> env;
};

void PrintTo(const RenderPath& path, std::ostream* out) {
  *out << path.name;
}

class WindowPictureTest : public WindowTest, public ::testing::WithParamInterface<RenderPath> {};

// A 1700 x 1200 shot read as the 320 x 200 picture at 5 x 6 between bars of
// 50 columns.
struct BarredPicture {
  std::vector<std::uint8_t> seen = std::vector<std::uint8_t>(320 * 200 * 3);
  int uneven_blocks = 0;
  int lit_bar_pixels = 0;
  bool all_black = true;
};

BarredPicture ReadBarredPicture(const Image& shot) {
  BarredPicture picture;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const std::uint8_t* corner = shot.At(50 + 5 * x, 6 * y);
      for (int dy = 0; dy < 6; ++dy) {
        for (int dx = 0; dx < 5; ++dx) {
          if (!std::equal(corner, corner + 3, shot.At(50 + 5 * x + dx, 6 * y + dy))) {
            ++picture.uneven_blocks;
          }
        }
      }
      std::copy(corner, corner + 3, &picture.seen[static_cast<std::size_t>((y * 320 + x) * 3)]);
    }
  }
  for (int y = 0; y < 1200; ++y) {
    for (int x : {0, 25, 49, 1650, 1675, 1699}) {
      const std::uint8_t* p = shot.At(x, y);
      if (p[0] != 0 || p[1] != 0 || p[2] != 0) ++picture.lit_bar_pixels;
    }
  }
  for (std::uint8_t value : picture.seen) picture.all_black = picture.all_black && value == 0;
  return picture;
}

TEST_P(WindowPictureTest, ShowsAHeadlessFrameExactlyBetweenBlackBars) {
  const auto started = std::chrono::steady_clock::now();
  WindowedProgram simple(*server_, "simple", folder_.path(), GetParam().env);
  const std::string window = simple.WaitForWindow();
  ASSERT_FALSE(window.empty()) << simple.ErrorOutput();
  // 1600 x 1200 is 320 x 200 at 5 x 6; 50 columns of black on either side.
  server_->Run("xdotool windowmove --sync " + window + " 0 0");
  server_->Run("xdotool windowsize --sync " + window + " 1700 1200");
  // The window has its new size before the program draws at it: shoot
  // until a shot shows a frame at the new scale.
  const std::optional<Image> shot =
      wintest::ShootUntil(*server_, window, 1700, 1200, [](const Image& image) {
        const BarredPicture picture = ReadBarredPicture(image);
        return picture.uneven_blocks == 0 && picture.lit_bar_pixels == 0 && !picture.all_black;
      });
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
  ASSERT_TRUE(shot.has_value()) << "no shot of 1700 x 1200";
  ASSERT_EQ(shot->width, 1700);
  ASSERT_EQ(shot->height, 1200);
  const BarredPicture picture = ReadBarredPicture(*shot);
  EXPECT_EQ(picture.uneven_blocks, 0) << "some PC pixels are not 5 x 6 blocks of one colour";
  EXPECT_EQ(picture.lit_bar_pixels, 0) << "the bars beside the 4:3 picture are not black";

  Type(window, "key space");
  ASSERT_EQ(simple.WaitForExit(sktest::kGenerousDeadline), 0) << simple.ErrorOutput();

  // The scroll position depends on how long the window ran, so look for the
  // headless frame that shows the same, among at least the first 400 and
  // every frame of the time the window ran.
  const int frames = std::max(400, static_cast<int>(seconds.count() + 3) * 71);
  const auto dump = folder_ / "dump";
  const sktest::RunResult headless = sktest::RunScrollkit(
      {"run", "--headless", "--frames", std::to_string(frames), "--dump", dump.string(), "simple"},
      folder_.path());
  ASSERT_EQ(headless.exit_code, 0) << headless.err;
  int matching_frame = 0;
  for (int n = 1; n <= frames && matching_frame == 0; ++n) {
    if (PictureOf(sktest::ReadSnapshot(sktest::FrameFile(dump, n))).rgb == picture.seen) {
      matching_frame = n;
    }
  }
  EXPECT_FALSE(picture.all_black) << "the window shows nothing";
  EXPECT_GT(matching_frame, 0) << "the window shows no frame of the headless run";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WindowPictureTest,
    ::testing::Values(RenderPath{"WindowSurface", {}},
                      // Mesa's GL driver is unloaded before the leak check
                      // runs, so what it keeps cannot be told apart from ours:
                      // this path is checked for leaks by the other cases only.
                      RenderPath{"RendererTexture",
                                 {"SDL_RENDER_DRIVER=opengl", "SDL_FRAMEBUFFER_ACCELERATION",
                                  "ASAN_OPTIONS=detect_leaks=0"}}),
    [](const ::testing::TestParamInfo<RenderPath>& param_info) { return param_info.param.name; });

}  // namespace

// ---- The window's options and its own keys ---------------------------------

using namespace std::chrono_literals;

namespace more {

// A runner request for the window host with the window's own options.
std::string WindowRequest(const vpc::RunnerConfig& config) {
  return std::string(vpc::kRunnerVariable) + "=" + vpc::EncodeRunnerConfig(config);
}

// Shoots `window` until `good` holds for a shot or the deadline passes; the
// last shot (or nothing when no shot could be taken).
template <typename Check>
std::optional<Image> ShootUntil(const XServer& server, const std::string& window, Check good,
                                std::chrono::milliseconds timeout = sktest::kGenerousDeadline) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::optional<Image> shot;
  do {
    shot = wintest::ShootWindow(server, window);
    if (shot && good(*shot)) return shot;
  } while (std::chrono::steady_clock::now() < deadline);
  return shot;
}

bool WaitForText(WindowedProgram& program, const std::string& text,
                 std::chrono::milliseconds timeout = sktest::kGenerousDeadline) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (program.ErrorOutput().find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// glyedit's help screen from the headless run, sharply scaled to 960 x 720
// as the window shows it (the cursor aside).
std::vector<std::uint32_t> HelpScreenAt960x720(const sktest::fs::path& folder) {
  const auto dump = folder / "help-dump";
  const sktest::RunResult headless = sktest::RunScrollkit(
      {"run", "--headless", "--dump", dump.string(), "glyedit", "FONT000"}, folder);
  EXPECT_EQ(headless.exit_code, vpc::exit_status::kKeysRanOut) << headless.err;
  const vpc::Picture picture = PictureOf(sktest::ReadSnapshot(sktest::ReadFile(dump, 1)));
  std::vector<std::uint32_t> packed(640 * 400);
  for (std::size_t i = 0; i < packed.size() && 3 * i + 2 < picture.rgb.size(); ++i) {
    packed[i] = std::uint32_t{picture.rgb[3 * i]} << 16 |
                std::uint32_t{picture.rgb[3 * i + 1]} << 8 | picture.rgb[3 * i + 2];
  }
  vpc::sdl::SharpScaler scaler;
  scaler.Configure(640, 400, 960, 720);
  std::vector<std::uint32_t> expected(960 * 720);
  scaler.Scale(packed, 0, 720, reinterpret_cast<std::uint8_t*>(expected.data()), 960 * 4);
  return expected;
}

int DifferingPixels(const Image& shot, const std::vector<std::uint32_t>& expected) {
  if (shot.width != 960 || shot.height != 720) return 960 * 720;
  int differing = 0;
  for (int y = 0; y < 720; ++y) {
    for (int x = 0; x < 960; ++x) {
      const std::uint8_t* p = shot.At(x, y);
      const std::uint32_t seen = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
      if (seen != expected[static_cast<std::size_t>(y * 960 + x)]) ++differing;
    }
  }
  return differing;
}

// The blinking cursor: one cell's underline, 8 x 2 pixels at 1.5 x 1.8.
constexpr int kCursorPixels = 14 * 6;

}  // namespace more

// Xvfb has no window manager: a fullscreen request leaves the window at its
// size while SDL's surface takes the screen's. The picture is drawn for the
// window as it really is, not magnified and cut.
TEST_F(WindowTest, AltEnterWithoutAWindowManagerKeepsThePictureAtTheRealWindowSize) {
  const std::vector<std::uint32_t> expected = more::HelpScreenAt960x720(folder_.path());
  WindowedProgram glyedit(*server_, "glyedit", folder_.path(), {}, {"FONT000"});
  const std::string window = glyedit.WaitForWindow();
  ASSERT_FALSE(window.empty()) << glyedit.ErrorOutput();
  const auto shows_help = [&](const Image& shot) {
    return more::DifferingPixels(shot, expected) <= more::kCursorPixels;
  };
  ASSERT_TRUE(more::ShootUntil(*server_, window, shows_help).has_value());
  Type(window, "key alt+Return");
  // The switch is the host's: wait until the program has drawn after it.
  const std::optional<Image> after = more::ShootUntil(
      *server_, window, [&](const Image& shot) { return !shows_help(shot); }, 1500ms);
  ASSERT_TRUE(after.has_value());
  const std::string geometry = server_->Run("xdotool getwindowgeometry " + window);
  ASSERT_NE(geometry.find("Geometry: 960x720"), std::string::npos) << geometry;
  EXPECT_LE(more::DifferingPixels(*after, expected), more::kCursorPixels)
      << "after Alt+Enter the picture is not the one for a 960 x 720 window";
  Type(window, "key space key Escape");  // from the help screen into the editor, out
  EXPECT_EQ(glyedit.WaitForExit(sktest::kGenerousDeadline), 0) << glyedit.ErrorOutput();
}

// F12 is the recording switch that no X server takes for itself.
TEST_F(WindowTest, F12StartsAndEndsAGifRecording) {
  WindowedProgram simple(*server_, "simple", folder_.path());
  const std::string window = simple.WaitForWindow();
  ASSERT_FALSE(window.empty()) << simple.ErrorOutput();
  Type(window, "key F12");
  ASSERT_TRUE(more::WaitForText(simple, "recording simple-001.gif")) << simple.ErrorOutput();
  Type(window, "key F12");
  ASSERT_TRUE(more::WaitForText(simple, "wrote simple-001.gif")) << simple.ErrorOutput();
  EXPECT_TRUE(simple.Running()) << "F12 reached the program";
  Type(window, "key space");
  EXPECT_EQ(simple.WaitForExit(sktest::kGenerousDeadline), 0) << simple.ErrorOutput();
  std::ifstream gif(folder_ / "simple-001.gif", std::ios::binary);
  std::string head(6, '\0');
  gif.read(head.data(), 6);
  EXPECT_EQ(head, "GIF89a");
}

// Integer scaling, asked for by the runner or switched on with F11: at
// 960 x 720 every PC pixel is exactly 3 x 3, the picture 960 x 600 with
// black bars of 60 rows above and below.
struct IntegerScaleWay {
  const char* name;
  bool requested;
  const char* keys;  // typed once the window is up ("" for none)
};

void PrintTo(const IntegerScaleWay& way, std::ostream* out) {
  *out << way.name;
}

class WindowIntegerScaleTest : public WindowTest,
                               public ::testing::WithParamInterface<IntegerScaleWay> {};

TEST_P(WindowIntegerScaleTest, EveryPixelIsThreeByThreeBetweenBlackBars) {
  vpc::RunnerConfig config;
  config.integer_scale = GetParam().requested;
  WindowedProgram simple(*server_, "simple", folder_.path(), {more::WindowRequest(config)});
  const std::string window = simple.WaitForWindow();
  ASSERT_FALSE(window.empty()) << simple.ErrorOutput();
  if (*GetParam().keys != 0) Type(window, GetParam().keys);
  // The scrolling text reaches down to row 40 of the PC screen at most.
  const auto framed = [](const Image& shot) {
    if (shot.width != 960 || shot.height != 720) return false;
    bool bars_black = true;
    bool picture_lit = false;
    for (int y = 0; y < 720; ++y) {
      for (int x = 0; x < 960; ++x) {
        const std::uint8_t* p = shot.At(x, y);
        const bool lit = p[0] != 0 || p[1] != 0 || p[2] != 0;
        if (y < 60 || y >= 660) bars_black = bars_black && !lit;
        if (y >= 60 && y < 180) picture_lit = picture_lit || lit;
      }
    }
    return bars_black && picture_lit;
  };
  const std::optional<Image> shot = more::ShootUntil(*server_, window, framed);
  ASSERT_TRUE(shot.has_value());
  ASSERT_TRUE(framed(*shot)) << "no black bars of 60 rows above and below the picture";
  int uneven = 0;
  for (int y = 60; y < 660; y += 3) {
    for (int x = 0; x < 960; x += 3) {
      const std::uint8_t* corner = shot->At(x, y);
      for (int dy = 0; dy < 3; ++dy) {
        for (int dx = 0; dx < 3; ++dx) {
          if (!std::equal(corner, corner + 3, shot->At(x + dx, y + dy))) ++uneven;
        }
      }
    }
  }
  EXPECT_EQ(uneven, 0) << "some PC pixels are not 3 x 3 blocks of one colour";
  Type(window, "key space");
  EXPECT_EQ(simple.WaitForExit(sktest::kGenerousDeadline), 0) << simple.ErrorOutput();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WindowIntegerScaleTest,
    ::testing::Values(IntegerScaleWay{"RunnerOption", true, ""},
                      IntegerScaleWay{"F11Key", false, "key F11"},
                      // F11 twice is the 4:3 fit again, F11 once more integer.
                      IntegerScaleWay{"F11ThreeTimes", false, "key F11 key F11 key F11"}),
    [](const ::testing::TestParamInfo<IntegerScaleWay>& way) { return way.param.name; });

// Without a display a window program says so and how to run it headless,
// instead of running unseen on SDL's offscreen driver.
struct NoDisplayCase {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const NoDisplayCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowNoDisplayTest : public WindowTest,
                            public ::testing::WithParamInterface<NoDisplayCase> {};

TEST_P(WindowNoDisplayTest, SaysWhichVariableAndHowToRunHeadless) {
  const std::string program = GetParam().args.front();
  const std::vector<std::string> args(GetParam().args.begin() + 1, GetParam().args.end());
  WindowedProgram run(*server_, program, folder_.path(),
                      {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, args);
  EXPECT_EQ(run.WaitForExit(sktest::kGenerousDeadline), vpc::exit_status::kNoWindow)
      << run.ErrorOutput();
  const std::string error = run.ErrorOutput();
  EXPECT_NE(error.find(program + ": no display"), std::string::npos) << error;
  EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
  EXPECT_NE(error.find("scrollkit run --headless " + program), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowNoDisplayTest,
                         ::testing::Values(NoDisplayCase{"Demo", {"simple"}},
                                           NoDisplayCase{"Editor", {"glyedit", "FONT000"}}),
                         [](const ::testing::TestParamInfo<NoDisplayCase>& c) {
                           return c.param.name;
                         });

// --stats: a line for every retrace and every present, in order, numbered
// from 1 without a gap, timed by the wall clock of this run.
TEST_F(WindowTest, StatsFileTimesEveryRetraceAndPresent) {
  const auto stats = folder_ / "stats.txt";
  vpc::RunnerConfig config;
  config.stats_file = stats.string();
  const auto started = std::chrono::system_clock::now();
  WindowedProgram simple(*server_, "simple", folder_.path(), {more::WindowRequest(config)});
  const std::string window = simple.WaitForWindow();
  ASSERT_FALSE(window.empty()) << simple.ErrorOutput();
  const auto lit = [](const Image& shot) {
    return std::any_of(shot.rgb.begin(), shot.rgb.end(), [](std::uint8_t v) { return v != 0; });
  };
  ASSERT_TRUE(more::ShootUntil(*server_, window, lit).has_value());
  Type(window, "key space");
  ASSERT_EQ(simple.WaitForExit(sktest::kGenerousDeadline), 0) << simple.ErrorOutput();
  const double earliest = std::chrono::duration<double>(started.time_since_epoch()).count() - 1.0;
  const double latest =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();

  std::ifstream in(stats);
  ASSERT_TRUE(in.good()) << "no stats file";
  std::string what;
  std::uint64_t number = 0;
  double seconds = 0;
  std::uint64_t retraces = 0;
  std::uint64_t presents = 0;
  double last = 0;
  while (in >> what >> number >> seconds) {
    ASSERT_TRUE(what == "retrace" || what == "present") << what;
    ASSERT_GE(seconds, last) << what << " " << number;
    ASSERT_GE(seconds, earliest);
    ASSERT_LE(seconds, latest);
    last = seconds;
    if (what == "retrace") {
      ASSERT_EQ(number, ++retraces);
    } else {
      ASSERT_EQ(number, retraces) << "a present of another retrace than the last";
      ++presents;
    }
  }
  EXPECT_TRUE(in.eof()) << "a line that is not \"WHAT N SECONDS\"";
  EXPECT_GT(retraces, 10u);
  EXPECT_GT(presents, 10u);
  EXPECT_LE(presents, retraces);
}

// Without a sound card the beep of a save is silent and the sound
// libraries' complaints stay off standard error; with --verbose the host
// says once that there is no sound. ALSA is pointed at an empty
// configuration of the test's own, so no machine's sound card is used.
struct NoSoundCase {
  const char* name;
  bool verbose;
  std::size_t no_sound_lines;
};

void PrintTo(const NoSoundCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowNoSoundTest : public WindowTest, public ::testing::WithParamInterface<NoSoundCase> {};

TEST_P(WindowNoSoundTest, BeepsQuietlyAndSaysSoOnlyWhenVerbose) {
  const auto alsa_config = folder_ / "empty-alsa.conf";
  std::ofstream(alsa_config).close();
  vpc::RunnerConfig config;
  config.verbose = GetParam().verbose;
  WindowedProgram glyedit(*server_, "glyedit", folder_.path(),
                          {more::WindowRequest(config), "SDL_AUDIODRIVER=alsa",
                           "ALSA_CONFIG_PATH=" + alsa_config.string()},
                          {"FONT000"});
  const std::string window = glyedit.WaitForWindow();
  ASSERT_FALSE(window.empty()) << glyedit.ErrorOutput();
  Type(window, "key space");
  // Each save puts a new file in place, then beeps.
  const auto font = folder_ / "FONT000.GLY";
  for (int save = 0; save < 2; ++save) {
    struct stat before {};
    ASSERT_EQ(stat(font.c_str(), &before), 0);
    Type(window, "key alt+s");
    const auto deadline = std::chrono::steady_clock::now() + sktest::kGenerousDeadline;
    struct stat now = before;
    while (now.st_ino == before.st_ino && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
      ASSERT_EQ(stat(font.c_str(), &now), 0);
    }
    ASSERT_NE(now.st_ino, before.st_ino) << "save " << save + 1 << " did not happen";
  }
  Type(window, "key Escape");
  ASSERT_EQ(glyedit.WaitForExit(sktest::kGenerousDeadline), 0) << glyedit.ErrorOutput();
  const std::string error = glyedit.ErrorOutput();
  std::size_t no_sound = 0;
  for (std::size_t at = error.find("glyedit: no sound"); at != std::string::npos;
       at = error.find("glyedit: no sound", at + 1)) {
    ++no_sound;
  }
  EXPECT_EQ(no_sound, GetParam().no_sound_lines) << error;
  EXPECT_EQ(error.find("ALSA lib"), std::string::npos) << error;
  if (!GetParam().verbose) {
    EXPECT_EQ(error, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Flags, WindowNoSoundTest,
                         ::testing::Values(NoSoundCase{"Quiet", false, 0},
                                           NoSoundCase{"Verbose", true, 1}),
                         [](const ::testing::TestParamInfo<NoSoundCase>& c) {
                           return c.param.name;
                         });

// Another client's window that vanishes before the program answers it (here
// a drag's position) makes the X server refuse the answer with BadWindow.
// The program carries on; only --verbose says so.
struct VanishedCase {
  const char* name;
  bool verbose;
};

void PrintTo(const VanishedCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowVanishedTest : public WindowTest, public ::testing::WithParamInterface<VanishedCase> {};

TEST_P(WindowVanishedTest, AnswerToAVanishedWindowLeavesTheProgramRunning) {
  vpc::RunnerConfig config;
  config.verbose = GetParam().verbose;
  WindowedProgram simple(*server_, "simple", folder_.path(), {more::WindowRequest(config)});
  const std::string window = simple.WaitForWindow();
  ASSERT_FALSE(window.empty()) << simple.ErrorOutput();
  ASSERT_TRUE(wintest::WaitForPicture(*server_, window, 960, 720)) << "the window shows nothing";
  server_->Run(std::string(X_VANISHED) + " " + window);
  if (GetParam().verbose) {
    ASSERT_TRUE(more::WaitForText(simple, "no longer exists")) << simple.ErrorOutput();
  }
  EXPECT_TRUE(wintest::ShowsNewPictures(*server_, window, 960, 720, 2)) << simple.ErrorOutput();
  ASSERT_TRUE(simple.Running()) << simple.ErrorOutput();
  Type(window, "key space");
  ASSERT_EQ(simple.WaitForExit(sktest::kGenerousDeadline), 0) << simple.ErrorOutput();
  const std::string error = simple.ErrorOutput();
  EXPECT_EQ(error.find("X Error"), std::string::npos) << error;
  if (GetParam().verbose) {
    EXPECT_NE(error.find("simple: the X server refused"), std::string::npos) << error;
  } else {
    EXPECT_EQ(error, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Flags, WindowVanishedTest,
                         ::testing::Values(VanishedCase{"Quiet", false},
                                           VanishedCase{"Verbose", true}),
                         [](const ::testing::TestParamInfo<VanishedCase>& c) {
                           return c.param.name;
                         });

// --window WIDTHxHEIGHT: the window opens at that size, the picture in it at
// 4:3 between black bars.
TEST_F(WindowTest, WindowOptionOpensAtTheAskedSize) {
  vpc::RunnerConfig config;
  config.window_width = 800;
  config.window_height = 400;
  WindowedProgram simple(*server_, "simple", folder_.path(), {more::WindowRequest(config)});
  const std::string window = simple.WaitForWindow();
  ASSERT_FALSE(window.empty()) << simple.ErrorOutput();
  const std::string geometry = wintest::WaitForSize(*server_, window, 800, 400);
  EXPECT_NE(geometry.find("Geometry: 800x400"), std::string::npos) << geometry;
  // 533 x 400 in the middle: bars of 133 columns on either side stay black.
  const auto framed = [](const Image& shot) {
    bool bars_black = true;
    bool picture_lit = false;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 800; ++x) {
        const std::uint8_t* p = shot.At(x, y);
        const bool lit = p[0] != 0 || p[1] != 0 || p[2] != 0;
        if (x < 133 || x >= 667) bars_black = bars_black && !lit;
        if (x >= 134 && x < 666) picture_lit = picture_lit || lit;
      }
    }
    return bars_black && picture_lit;
  };
  EXPECT_TRUE(wintest::ShootUntil(*server_, window, 800, 400, framed).has_value())
      << "no 4:3 picture between black bars";
  Type(window, "key space");
  EXPECT_EQ(simple.WaitForExit(sktest::kGenerousDeadline), 0) << simple.ErrorOutput();
}

// The window's options on scrollkit's command line: a size it cannot be, or
// a window's option on a run without one, is a usage error that says so.
struct RefusedWindowOption {
  const char* name;
  std::vector<std::string> args;
  const char* says;
};

void PrintTo(const RefusedWindowOption& c, std::ostream* out) {
  *out << c.name;
}

class WindowOptionRefusedTest : public ::testing::TestWithParam<RefusedWindowOption> {};

TEST_P(WindowOptionRefusedTest, IsAUsageErrorThatSaysWhy) {
  sktest::TempDir folder;
  const sktest::RunResult run = sktest::RunScrollkit(GetParam().args, folder.path());
  EXPECT_EQ(run.exit_code, vpc::exit_status::kUsage) << run.err;
  EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Options, WindowOptionRefusedTest,
    ::testing::Values(
        RefusedWindowOption{"RunWindowWithoutHeight",
                            {"run", "--window", "1280", "simple"},
                            "--window wants WIDTHxHEIGHT, each 160 to 16384 (as 1280x960), not "
                            "\"1280\""},
        RefusedWindowOption{
            "RunWindowTooSmall", {"run", "--window", "100x75", "simple"}, "not \"100x75\""},
        RefusedWindowOption{"RunWindowTooLarge",
                            {"run", "--window", "20000x15000", "simple"},
                            "not \"20000x15000\""},
        RefusedWindowOption{"RunWindowHeadless",
                            {"run", "--headless", "--frames", "1", "--window", "640x480", "simple"},
                            "--window shapes the window, so it does not go with --headless"},
        RefusedWindowOption{"RunFullscreenHeadless",
                            {"run", "--headless", "--frames", "1", "--fullscreen", "simple"},
                            "--fullscreen shapes the window, so it does not go with --headless"},
        RefusedWindowOption{"PlayWindowMalformed",
                            {"play", "--window", "axb", "simple"},
                            "--window wants WIDTHxHEIGHT"},
        RefusedWindowOption{"PlayFullscreenHeadless",
                            {"play", "--headless", "--frames", "1", "--fullscreen", "simple"},
                            "--fullscreen shapes the window, so it does not go with --headless"}),
    [](const ::testing::TestParamInfo<RefusedWindowOption>& c) { return c.param.name; });
