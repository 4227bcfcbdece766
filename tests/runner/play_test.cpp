// SPDX-License-Identifier: MIT
// scrollkit play without a window: the tour goes through the demos that
// exist, each in the data folder; Escape ends it, any other key moves on, no
// key (the demo ended by itself) ends it too. The window's tour (a menu, one
// window for all programs) is tested in tests/window/tour_test.cpp.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/runner/support.h"
#include "vpc/base/exit_status.h"

namespace {

namespace fs = std::filesystem;
using sktest::TempDir;

const std::vector<std::string> kTour{"simple",  "sinestrip", "bouncer", "linked", "pingpong",
                                     "colwave", "flybar",    "bars",    "water",  "showtext"};

// A file that does not exist gives an empty list, so a tour that ran nothing shows up as no names
// and not as an error.
std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A pack of stand-in demos beside a copy of scrollkit.
class TourTest : public testing::Test {
 protected:
  // The tour looks for its demos beside the running scrollkit, so the executable itself has to be
  // copied into the pack.
  void SetUp() override { fs::copy_file(sktest::BuildDir() / "scrollkit", pack_ / "scrollkit"); }
  // Every demo is the same program; it learns which one it plays from the file name it was started
  // under.
  void AddDemos(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      fs::copy_file(sktest::BuildDir() / "tests" / "fake_demo", pack_ / name);
    }
  }
  // Each line is one unread key, written as two numbers. 27 1 is the Escape that ends a tour; the
  // other pairs used here move it on. A demo without such a file leaves no key.
  void LeaveKeys(const std::string& name, const std::string& lines) {
    std::ofstream(pack_ / ("KEYS-" + name)) << lines;
  }
  // A headless tour of N frames a demo: the key each demo leaves unread
  // decides what comes next, as in the window.
  sktest::RunResult Play(std::vector<std::string> args = {}) {
    // The fixed options go in front, so a test's own words follow them: Play({"water"}) runs "play
    // --headless --frames 5 water".
    args.insert(args.begin(), {"play", "--headless", "--frames", "5"});
    return Spawn(args);
  }
  sktest::RunResult Spawn(const std::vector<std::string>& args) {
    // scrollkit runs from elsewhere (an absolute path leaves the build folder
    // aside); the demos still run in the pack's folder.
    return sktest::RunProgram((pack_ / "scrollkit").string(), args, elsewhere_.path());
  }
  // The names of the demos that ran, in order; each ran in the pack folder.
  std::vector<std::string> Played(const std::string& expect_suffix = " headless=1 frames=5") {
    // A log line such as "simple /pack headless=1 frames=5" is cut at its first space: the name is
    // collected and the rest is compared with the pack's folder and the suffix. The default suffix
    // matches Play(); a test that calls Spawn with another frame count must pass its own.
    std::vector<std::string> names;
    for (const std::string& line : Lines(pack_ / "played.log")) {
      const std::size_t space = line.find(' ');
      names.push_back(line.substr(0, space));
      std::string expected = " ";  // appended: GCC 12 misreads " " + string at -O3
      expected += fs::canonical(pack_.path()).string() + expect_suffix;
      EXPECT_EQ(line.substr(space), expected);
    }
    return names;
  }
  TempDir pack_;
  TempDir elsewhere_;
};

TEST_F(TourTest, AnyKeyButEscapeMovesOnThroughTheWholeTour) {
  AddDemos(kTour);
  for (const std::string& name : kTour) LeaveKeys(name, "32 57\n");
  // Replaces the file written by the loop. If the second line counted, its Escape would end the
  // tour at colwave and the demos after it would be missing from the log.
  LeaveKeys("colwave", "97 30\n27 1\n");  // only the first key left counts
  const sktest::RunResult result = Play();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Played(), kTour);
}

TEST_F(TourTest, EscapeEndsTheTour) {
  AddDemos(kTour);
  LeaveKeys("simple", "0 59\n");
  LeaveKeys("sinestrip", "13 28\n");
  // Escape comes first here, so the key after it must not revive the tour; linked and the demos
  // behind it stay unplayed.
  LeaveKeys("bouncer", "27 1\n32 57\n");
  const sktest::RunResult result = Play();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Played(), (std::vector<std::string>{"simple", "sinestrip", "bouncer"}));
}

TEST_F(TourTest, ADemoEndedWithoutAKeyEndsTheTour) {
  AddDemos(kTour);
  // Only simple leaves a key. sinestrip still runs, but its report is empty, and the tour ends
  // after it with status 0.
  LeaveKeys("simple", "32 57\n");
  EXPECT_EQ(Play().exit_code, 0);
  EXPECT_EQ(Played(), (std::vector<std::string>{"simple", "sinestrip"}));
}

TEST_F(TourTest, OnlyTheDemosThatExistArePlayed) {
  // glyedit exists in the pack but is not part of the tour, so it must not be played.
  AddDemos({"bouncer", "water", "glyedit"});
  LeaveKeys("bouncer", "32 57\n");
  LeaveKeys("water", "32 57\n");
  EXPECT_EQ(Play().exit_code, 0);
  EXPECT_EQ(Played(), (std::vector<std::string>{"bouncer", "water"}));
}

TEST_F(TourTest, AFailingDemoStopsTheTourWithItsStatus) {
  AddDemos(kTour);
  LeaveKeys("simple", "32 57\n");
  // sinestrip notes its run in the log before it returns this status, so it appears among the
  // played demos, and the tour must pass the status on unchanged.
  std::ofstream(pack_ / "STATUS-sinestrip") << 2;
  const sktest::RunResult result = Play();
  EXPECT_EQ(result.exit_code, vpc::exit_status::kFileNotFound);
  EXPECT_NE(result.err.find("sinestrip"), std::string::npos) << result.err;
  EXPECT_EQ(Played(), (std::vector<std::string>{"simple", "sinestrip"}));
}

TEST_F(TourTest, HeadlessToursRunEachDemoForNFrames) {
  AddDemos({"simple", "showtext"});
  LeaveKeys("simple", "32 57\n");
  EXPECT_EQ(Spawn({"play", "--headless", "--frames", "7"}).exit_code, 0);
  // The frame count is not the one Play() uses, so the expected suffix is given here.
  EXPECT_EQ(Played(" headless=1 frames=7"), (std::vector<std::string>{"simple", "showtext"}));
}

TEST_F(TourTest, NamedProgramsArePlayedInTheirOrder) {
  AddDemos(kTour);
  LeaveKeys("water", "32 57\n");
  LeaveKeys("simple", "32 57\n");
  // The order on the command line counts, not that of the tour, where water comes after simple and
  // bars. The last one needs no key file.
  EXPECT_EQ(Play({"water", "simple", "bars"}).exit_code, 0);
  EXPECT_EQ(Played(), (std::vector<std::string>{"water", "simple", "bars"}));
}

TEST_F(TourTest, AnEmptyPackSaysSo) {
  // Both kinds of tour must notice the empty pack, the one with a window as well as the headless
  // one.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"play"},
        std::vector<std::string>{"play", "--headless", "--frames", "5"}}) {
    const sktest::RunResult result = Spawn(args);
    EXPECT_NE(result.exit_code, 0);
    EXPECT_NE(result.err.find("no demo"), std::string::npos) << result.err;
  }
}

TEST_F(TourTest, AWindowTourWithoutItsWindowProgramSaysSo) {
  AddDemos({"simple"});
  const sktest::RunResult result = Spawn({"play"});
  EXPECT_EQ(result.exit_code, vpc::exit_status::kNotFound);
  EXPECT_NE(result.err.find("scrollkit-tour"), std::string::npos) << result.err;
  // The missing window program has to be noticed before the first demo is started.
  EXPECT_FALSE(fs::exists(pack_ / "played.log")) << "nothing runs without the tour's window";
}

struct BadPlayCase {
  std::string name;
  std::vector<std::string> args;
  std::string message;
};

// TourTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class BadPlayTest : public TourTest, public testing::WithParamInterface<BadPlayCase> {};

TEST_P(BadPlayTest, IsRefusedWithAReason) {
  AddDemos(kTour);
  std::vector<std::string> args = GetParam().args;
  args.insert(args.begin(), "play");
  const sktest::RunResult result = Spawn(args);
  EXPECT_EQ(result.exit_code, vpc::exit_status::kUsage);
  EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
  // The pack is complete, so a demo could have run; no log means that the arguments were checked
  // first.
  EXPECT_FALSE(fs::exists(pack_ / "played.log"));
}

INSTANTIATE_TEST_SUITE_P(
    Play, BadPlayTest,
    testing::Values(
        BadPlayCase{"UnknownProgram", {"--headless", "--frames", "3", "nosuch"}, "nosuch"},
        BadPlayCase{"HeadlessLoop", {"--headless", "--frames", "3", "--loop"}, "--loop"},
        BadPlayCase{"HeadlessWithoutFrames", {"--headless"}, "--frames"},
        BadPlayCase{"ZeroFrames", {"--frames", "0"}, "--frames"}),
    [](const testing::TestParamInfo<BadPlayCase>& test) { return test.param.name; });

TEST(PlayTest, AnInstalledPackRunsItsDemosInItsDataFolder) {
  const TempDir prefix;
  const fs::path bin = prefix / SCROLLKIT_INSTALL_BINDIR;
  const fs::path programs = prefix / SCROLLKIT_INSTALL_LIBEXECDIR / "scrollkit";
  const fs::path data = prefix / SCROLLKIT_INSTALL_DATADIR / "scrollkit";
  for (const fs::path& folder : {bin, programs, data}) fs::create_directories(folder);
  fs::copy_file(sktest::BuildDir() / "scrollkit", bin / "scrollkit");
  for (const char* name : {"simple", "water"}) {
    fs::copy_file(sktest::BuildDir() / "tests" / "fake_demo", programs / name);
    std::ofstream(data / (std::string("KEYS-") + name)) << "32 57\n";
  }
  const TempDir elsewhere;
  const sktest::RunResult result = sktest::RunProgram(
      (bin / "scrollkit").string(), {"play", "--headless", "--frames", "4"}, elsewhere.path());
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const std::string folder = fs::canonical(data).string();
  EXPECT_EQ(Lines(data / "played.log"),
            (std::vector<std::string>{"simple " + folder + " headless=1 frames=4",
                                      "water " + folder + " headless=1 frames=4"}));
}

TEST(PlayTest, TheBuiltPackPlaysHeadlessFromAnyFolder) {
  if (!fs::exists(sktest::BuildDir() / "FONT000.GLY")) GTEST_SKIP() << "no FONT000 built";
  const TempDir dir;
  const sktest::RunResult result =
      sktest::RunScrollkit({"play", "--headless", "--frames", "3"}, dir.path());
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  // Only programs that were built are expected, so a partial build passes as well; the lines must
  // still come in the tour's order.
  std::string expected;
  for (const std::string& name : kTour) {
    if (fs::exists(sktest::BuildDir() / name)) expected += "scrollkit play: " + name + "\n";
  }
  EXPECT_EQ(result.out, expected);
  EXPECT_TRUE(fs::is_empty(dir.path())) << "the tour writes nothing where it is started";
}

}  // namespace
