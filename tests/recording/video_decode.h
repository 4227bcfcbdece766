// SPDX-License-Identifier: MIT
// A recorded video read back with libavformat and libavcodec: its frames as
// RGB pictures of the screen's 320x200 pixels, their times, and the sound.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sktest {

struct DecodedVideo {
  int width = 0;
  int height = 0;
  std::string pixel_format;  // as libavutil names it: "yuv420p", "gbrp", ...
  int rate_num = 0;          // the stream's frame rate
  int rate_den = 1;
  std::vector<double> times;  // of each frame, in seconds
  // Each frame as 320x200 RGB: the centre pixel of each 5x6 block.
  std::vector<std::vector<std::uint8_t>> frames;
  // Whether every pixel of each block equals its centre, frame by frame.
  std::vector<bool> blocks_uniform;
  std::uint64_t audio_samples = 0;  // after the decoder's own trimming
  int audio_rate = 0;
  std::vector<float> audio;  // mono, -1..1
};

// Throws std::runtime_error when the file cannot be read.
DecodedVideo DecodeVideo(const std::filesystem::path& file);

}  // namespace sktest
