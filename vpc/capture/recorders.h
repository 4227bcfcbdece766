// SPDX-License-Identifier: MIT
// The runner's recorders: snapshots and events.log (--dump), the picture of
// the last snapshot (--png), the recording of the run (--gif, --video).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vpc/core/host.h"

namespace vpc {

// What a run is asked to record; an empty name records nothing of that kind.
struct RecordingRequest {
  std::string dump_dir;
  std::string png_file;
  std::string gif_file;
  std::string video_file;
  unsigned video_fps = 0;  // 0: the screen's own rate
  bool video_lossless = false;
  unsigned scale = 1;  // of the PNG and GIF pictures
};

// The recorders the request asks for. Every file they write appears whole
// or not at all. A recorder that cannot start (a dump folder that cannot be
// made, a picture whose folder is missing or whose name is taken by a
// folder, device or FIFO) prints why and ends the process with exit 70; one
// that fails later ends the run with exit 70 the same way.
std::vector<std::unique_ptr<Observer>> MakeRecorders(const RecordingRequest& request);

}  // namespace vpc
