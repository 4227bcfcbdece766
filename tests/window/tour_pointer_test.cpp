// SPDX-License-Identifier: MIT
// The tour's window in a real X server (Xvfb): the pointer as events in the
// picture's own pixels through the 4:3 fit and its black bars, its buttons
// and wheel, and Shift, Ctrl and Alt held with the pointer and with keys.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/run.h"
#include "tests/support/wait.h"
#include "tests/support/x_session.h"
#include "vpc/hosts/sdl/tour_window.h"

namespace {

using vpc::sdl::TourEvent;
using vpc::sdl::TourWindow;
using wintest::XServer;

constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 400;

class TourPointerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!wintest::HaveProgram("Xvfb")) return;
    server_ = XServer::Start(1800, 1300, start_error_).release();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    if (!wintest::HaveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_NE(server_, nullptr) << start_error_;
    ASSERT_TRUE(wintest::HaveProgram("xdotool")) << "xdotool is missing";
    // The window opens in this process, on the tests' own server.
    setenv("DISPLAY", server_->display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("HOME", home_.path().c_str(), 1);
    setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
    std::string error;
    ASSERT_TRUE(window_.Open("pointer test", error)) << error;
    // A picture of two halves, so every pixel is somewhere.
    picture_.assign(static_cast<std::size_t>(kPictureWidth * kPictureHeight), 0x00204080u);
    window_.Show(picture_, kPictureWidth, kPictureHeight, 0, kPictureHeight - 1);
    ASSERT_TRUE(sktest::WaitUntil([&] {
      Pump();
      id_ =
          Trimmed(server_->Run("xdotool search --onlyvisible --name '^pointer test$' 2>/dev/null"
                               " | head -n 1"));
      return !id_.empty();
    })) << "the window never appeared";
  }

  static std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }

  // Takes the events that are waiting, keeping them.
  void Pump() {
    for (TourEvent event = window_.Wait(0, {}); event.kind != TourEvent::Kind::kNone;
         event = window_.Wait(0, {})) {
      events_.push_back(event);
    }
  }

  // Resizes the window and waits until its picture is drawn at the new size.
  void Resize(int width, int height, int picture_w, int picture_h) {
    server_->Run("xdotool windowmove --sync " + id_ + " 0 0");
    server_->Run("xdotool windowsize --sync " + id_ + " " + std::to_string(width) + " " +
                 std::to_string(height));
    int w = 0;
    int h = 0;
    ASSERT_TRUE(sktest::WaitUntil([&] {
      Pump();
      window_.PictureArea(w, h);
      return w == picture_w && h == picture_h;
    })) << "the picture is "
        << w << " x " << h;
  }

  // The first event from now on that `wanted` holds for.
  std::optional<TourEvent> Await(const std::function<bool(const TourEvent&)>& wanted) {
    std::optional<TourEvent> found;
    sktest::WaitUntil([&] {
      Pump();
      for (const TourEvent& event : events_) {
        if (wanted(event)) {
          found = event;
          return true;
        }
      }
      return false;
    });
    return found;
  }

  // Runs xdotool; the events from then on are the ones looked at.
  void Xdotool(const std::string& commands) {
    Pump();
    events_.clear();
    server_->Run("xdotool " + commands);
  }

  static XServer* server_;
  static std::string start_error_;
  sktest::TempDir home_;
  TourWindow window_;
  std::vector<std::uint32_t> picture_;
  std::vector<TourEvent> events_;
  std::string id_;
};

XServer* TourPointerTest::server_ = nullptr;
std::string TourPointerTest::start_error_;

// Where the pointer is put (in the window's own pixels, at a window size)
// and the pointer event that comes of it.
struct PointerCase {
  const char* name;
  int window_w, window_h;    // the window's size
  int picture_w, picture_h;  // the 4:3 picture's size in it
  const char* actions;       // xdotool's, after "mousemove --window W X Y"
  int x, y;                  // where the pointer is put in the window
  int picture_x, picture_y;  // where that is in the 640 x 400 picture
  std::uint8_t buttons;
  int wheel;
  std::uint8_t modifiers;
};

void PrintTo(const PointerCase& c, std::ostream* out) {
  *out << c.name;
}

class TourPointerCaseTest : public TourPointerTest,
                            public ::testing::WithParamInterface<PointerCase> {};

TEST_P(TourPointerCaseTest, ComesInThePicturesOwnPixels) {
  const PointerCase& c = GetParam();
  Resize(c.window_w, c.window_h, c.picture_w, c.picture_h);
  // The keys held with the pointer are known to the window that has the
  // keyboard, as a click gives it under a window manager.
  Xdotool("windowfocus --sync " + id_);
  Xdotool("mousemove --window " + id_ + " " + std::to_string(c.x) + " " + std::to_string(c.y) +
          " " + c.actions);
  const std::optional<TourEvent> event = Await([&](const TourEvent& e) {
    return e.kind == TourEvent::Kind::kPointer && e.x == c.picture_x && e.y == c.picture_y &&
           e.buttons == c.buttons && e.wheel == c.wheel && e.modifiers == c.modifiers;
  });
  std::string seen;
  for (const TourEvent& e : events_) {
    if (e.kind != TourEvent::Kind::kPointer) continue;
    seen += " (" + std::to_string(e.x) + "," + std::to_string(e.y) + " buttons " +
            std::to_string(e.buttons) + " wheel " + std::to_string(e.wheel) + " modifiers " +
            std::to_string(e.modifiers) + ")";
  }
  EXPECT_TRUE(event.has_value()) << "pointer events:" << seen;
}

// At 960 x 720 the picture fills the window, 1.5 window pixels a picture
// pixel across and 1.8 down; at 1700 x 1200 it is 1600 x 1200 between bars
// of 50 columns, 2.5 x 3.
INSTANTIATE_TEST_SUITE_P(
    Pointer, TourPointerCaseTest,
    ::testing::Values(
        PointerCase{"MovedInsideThePicture", 960, 720, 960, 720, "", 300, 360, 200, 200, 0, 0, 0},
        PointerCase{"MovedToTheLastPixel", 960, 720, 960, 720, "", 959, 719, 639, 399, 0, 0, 0},
        PointerCase{"OnTheLeftBarIsBelowZero", 1700, 1200, 1600, 1200, "", 20, 600, -12, 200, 0, 0,
                    0},
        PointerCase{"OnTheRightBarIsPastTheWidth", 1700, 1200, 1600, 1200, "", 1690, 600, 656, 200,
                    0, 0, 0},
        PointerCase{"LetterboxedCentre", 1700, 1200, 1600, 1200, "", 850, 600, 320, 200, 0, 0, 0},
        PointerCase{"LeftButtonHeld", 960, 720, 960, 720, "mousedown 1 mouseup 1", 150, 180, 100,
                    100, TourEvent::kLeftButton, 0, 0},
        PointerCase{"RightButtonWithCtrl", 960, 720, 960, 720,
                    "keydown ctrl mousedown 3 mouseup 3 keyup ctrl", 150, 180, 100, 100,
                    TourEvent::kRightButton, 0, TourEvent::kCtrl},
        PointerCase{"MiddleButtonWithShiftAndAlt", 960, 720, 960, 720,
                    "keydown shift keydown alt mousedown 2 mouseup 2 keyup alt keyup shift", 150,
                    180, 100, 100, TourEvent::kMiddleButton, 0,
                    TourEvent::kShift | TourEvent::kAlt},
        PointerCase{"WheelTurnedAway", 960, 720, 960, 720, "click 4", 150, 180, 100, 100, 0, 1, 0},
        PointerCase{"WheelTurnedTowards", 960, 720, 960, 720, "click 5", 150, 180, 100, 100, 0, -1,
                    0}),
    [](const ::testing::TestParamInfo<PointerCase>& c) { return c.param.name; });

TEST_F(TourPointerTest, AButtonGoesUpAgainWithNoneHeld) {
  Resize(960, 720, 960, 720);
  Xdotool("mousemove --window " + id_ + " 300 360 mousedown 1 mouseup 1");
  std::size_t down = 0;
  ASSERT_TRUE(sktest::WaitUntil([&] {
    Pump();
    for (std::size_t i = 0; i < events_.size(); ++i) {
      if (events_[i].kind == TourEvent::Kind::kPointer && events_[i].buttons != 0) down = i + 1;
    }
    for (std::size_t i = down; down > 0 && i < events_.size(); ++i) {
      if (events_[i].kind == TourEvent::Kind::kPointer && events_[i].buttons == 0) return true;
    }
    return false;
  })) << "no event with the button up again";
}

// The keys come as before, with the modifiers held beside them.
TEST_F(TourPointerTest, KeysCarryTheirModifiers) {
  Xdotool("windowfocus --sync " + id_);
  Xdotool("key shift+a ctrl+c");
  const auto key_down = [](std::uint8_t scan) {
    return [scan](const TourEvent& e) {
      return e.kind == TourEvent::Kind::kKey && e.key.scan == scan && !e.key.is_break;
    };
  };
  const std::optional<TourEvent> a = Await(key_down(30));
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->key.character, 'A');
  EXPECT_EQ(a->modifiers, TourEvent::kShift);
  const std::optional<TourEvent> c = Await(key_down(46));
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->key.character, 3);
  EXPECT_EQ(c->modifiers, TourEvent::kCtrl);
}

}  // namespace
