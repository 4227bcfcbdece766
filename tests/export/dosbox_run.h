// SPDX-License-Identifier: MIT
// A DOS program run in DOSBox under the tests' own X server and recorded:
// a config, a mapper file and a home of the run's own; F9 starts the video
// capture, Space ends the program once enough frames are recorded.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/x_session.h"

namespace sktest {

struct DosboxResult {
  bool started = false;                       // a window appeared and the capture began
  bool ended = false;                         // DOSBox exited after the key
  std::string program_end;                    // PROG.TXT: "OK" for exit code 0
  std::string mode_after;                     // MODE.TXT: "TEXT" when mode 3 was back
  std::vector<std::filesystem::path> videos;  // the captures, in order
  std::string log;                            // DOSBox's output, for a failure's message
};

// Runs `program` (a .COM or .EXE) in folder `dir` at `cycles` fixed: the
// capture starts in text mode, a key starts the program, and a key ends it
// once the capture holds about `frames` frames.
DosboxResult RunInDosbox(const wintest::XServer& server, const std::filesystem::path& program,
                         const std::filesystem::path& dir, int cycles, int frames);

}  // namespace sktest
