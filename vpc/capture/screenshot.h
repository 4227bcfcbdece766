// SPDX-License-Identifier: MIT
// What a window's capture keys make, without any SDL: Ctrl+F5 writes
// the screen as PNGs, Ctrl+Alt+F5 starts and stops a GIF recording. Files go
// into the capture folder (normally the current one), named after the program and a counter that
// skips names already taken (NAME-001.png, NAME-001-4x3.png, NAME-002.gif, ...).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vpc {

// The first NAME-NNN (NNN from 001) for which no file with one of the
// endings exists in `folder`, e.g. endings {".png", "-4x3.png"}.
std::filesystem::path FreeCaptureName(const std::filesystem::path& folder, std::string_view program,
                                      std::span<const std::string_view> endings);

class RecordingSwitch;

// The capture keys of one program's window. The host that owns the keys is
// handed this object; nothing here knows which host that is.
class Captures {
 public:
  // Files go into `folder` (empty: the current folder at each capture).
  Captures(std::string program, std::filesystem::path folder);
  ~Captures();
  Captures(const Captures&) = delete;
  Captures& operator=(const Captures&) = delete;

  // Writes the shown picture (width x height pixels 0x00RRGGBB) as
  // NAME-NNN.png at 1x and as NAME-NNN-4x3.png at the window's 4:3 size
  // (width43 x height43, scaled with crisp pixels), and names both on
  // standard error.
  bool WriteScreenshot(std::span<const std::uint32_t> pixels, int width, int height, int width43,
                       int height43);

  // Starts a GIF recording of the run into NAME-NNN.gif, or ends the one
  // that is going on; says which on standard error.
  void ToggleRecording();

 private:
  std::filesystem::path Folder() const;

  std::string program_;
  std::filesystem::path folder_;
  // Made at the first recording; lives as long as the machine may call it.
  std::unique_ptr<RecordingSwitch> recording_;
};

}  // namespace vpc
