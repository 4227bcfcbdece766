// SPDX-License-Identifier: MIT
// The tour in one window: the menu, the programs one after another in their
// own processes, the key overlay and the page of a program that stopped.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "vpc/core/show.h"
#include "vpc/hosts/sdl/tour_window.h"

namespace tour {

struct TourOptions {
  std::filesystem::path programs;  // the program executables
  std::filesystem::path data;      // where the programs run: the pack's data
  std::filesystem::path art;       // the menu's stills and lines
  std::filesystem::path capture;   // where screenshots and recordings go
  std::vector<std::string> names;  // the programs, in order
  // The programs that get every key (showtext, glyedit); the others are
  // demos, whose Escape, Left, Right and F1 are the tour's.
  std::vector<std::string> all_keys;
  bool menu = false;           // open on the menu; back to it after a program
  bool loop = false;           // the demos in turn for ever, until Escape
  std::uint64_t frames = 0;    // each demo ends after frame N (0: at a key)
  std::filesystem::path font;  // what glyedit edits (no extension); empty: FONT000 in the
                               // user's fonts folder (user_fonts.h)
  vpc::ShowSubstitution show;  // a show's text and files for the programs (scrollkit play X.show)
  vpc::sdl::TourWindowShape window;  // its size when it opens, full screen
  // A signalfd of SIGINT, SIGTERM and SIGHUP (blocked): one of them closes
  // the tour as its window's close does. -1: none.
  int signals = -1;
};

// Runs the tour until it ends; its exit status (a program's error status
// when a tour without a menu ended on it). `signal_number` is the signal
// that ended it, 0 when none did.
int RunTour(const TourOptions& options, int& signal_number);

}  // namespace tour
