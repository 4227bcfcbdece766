// SPDX-License-Identifier: MIT
// The recording of a run as an animated GIF (--gif, and the window's
// Ctrl+Alt+F5). One picture per retrace, shown at the right speed on average:
// every second retrace is kept and the kept pictures last 3, 3, 3, 3, 3, 3, 2
// hundredths of a second in turn (20 hundredths per 14 retraces, 1/70 s each).
// A picture with nothing new lengthens the one before it instead.
//
// A run that waits for keys shows the screen at each keyboard read that
// changed it, for kKeyPause hundredths; a run with neither a retrace nor a
// read shows its final screen.
//
// Only the rectangle that changed is stored in each frame ("do not dispose",
// no transparency). A frame uses the global colour table while its colours
// are those of the first picture, and a table of its own otherwise (a
// palette-animated demo, the editor's light view, the other video mode).
//
// The canvas has the size of the first picture's mode at --scale K: 320x200K
// for mode 13h, 640x400K for text mode. A picture of the other mode is fitted
// into it: mode 13h doubled into a text-sized canvas, text mode halved into a
// graphics-sized one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vpc/core/host.h"

namespace vpc {

inline constexpr int kKeyPause = 50;  // hundredths of a second per key-read picture

// The delay of the kth kept retrace picture (k = 0, 1, ...).
constexpr int RetraceDelay(std::uint64_t k) {
  return k % 7 == 6 ? 2 : 3;
}

class GifWriter;

class GifRecorder final : public Observer {
 public:
  // Opens `path` for writing; false from ok() (and a reason) when it cannot.
  // The file appears when Finish succeeds; destroyed unfinished, it leaves
  // no file.
  GifRecorder(std::string path, unsigned scale);
  ~GifRecorder() override;
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

  void OnRetrace(std::uint64_t n, const MachineState& state) override;
  void OnRead(std::uint64_t n, const MachineState& state) override;
  void OnFinal(const MachineState& state) override;
  // Writes the last frame and closes the file; later pictures are ignored.
  // Returns false (and sets error()) when the file could not be written.
  bool Finish(const MachineState* final_state = nullptr);

  // The screen as a picture of palette indices into its own colour table.
  struct Frame {
    int width = 0;
    int height = 0;
    std::uint8_t mode = 0;
    std::vector<std::uint8_t> pixels;
    std::array<std::uint32_t, 256> colours{};  // 0x00RRGGBB
  };

 private:
  void Offer(const MachineState& state, int delay);
  void WritePending();

  std::string path_;
  unsigned scale_;
  std::string error_;
  std::unique_ptr<GifWriter> writer_;
  bool finished_ = false;
  std::uint64_t retraces_seen_ = 0;
  std::uint64_t kept_ = 0;
  bool have_pending_ = false;
  Frame pending_;  // the picture shown now, written when the next one comes
  int pending_delay_ = 0;
  int pending_left_ = 0, pending_top_ = 0, pending_right_ = 0, pending_bottom_ = 0;
  Frame scratch_;
};

// The screen as a Frame (text mode through RenderPicture at 640x400).
void MakeFrame(const MachineState& state, GifRecorder::Frame& frame);

}  // namespace vpc
