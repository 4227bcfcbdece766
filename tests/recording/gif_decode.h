// SPDX-License-Identifier: MIT
// An animated GIF read back with giflib and played onto its canvas, frame by
// frame, the way a viewer shows it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sktest {

struct GifFrame {
  std::vector<std::uint8_t> canvas;  // the whole canvas after this frame, RGB
  int delay = 0;                     // hundredths of a second
  int left = 0, top = 0, width = 0, height = 0;
  bool local_colours = false;
  bool do_not_dispose = false;  // the canvas stays as this frame left it
  bool transparent = false;
};

struct Gif {
  int width = 0;
  int height = 0;
  bool loops = false;
  std::vector<GifFrame> frames;
};

// Throws std::runtime_error when giflib cannot read the file.
Gif DecodeGif(const std::filesystem::path& file);

}  // namespace sktest
