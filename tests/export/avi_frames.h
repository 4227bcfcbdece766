// SPDX-License-Identifier: MIT
// A DOSBox video capture (ZMBV in AVI) read back with libavformat and
// libavcodec as the screen's own indices and 6-bit palette, frame by frame.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace sktest {

struct IndexedFrame {
  std::vector<std::uint8_t> pixels;     // width * height palette indices
  std::array<std::uint8_t, 768> dac{};  // 6-bit red, green, blue per entry
};

struct IndexedVideo {
  int width = 0;
  int height = 0;
  std::vector<IndexedFrame> frames;
};

// Every frame of `file` as palette indices; throws std::runtime_error when
// the file cannot be read or is not an 8-bit palette video.
IndexedVideo DecodeIndexedVideo(const std::filesystem::path& file);

}  // namespace sktest
