// SPDX-License-Identifier: MIT
// The video recorder inside its module (scrollkit-video.so): an Observer
// that feeds every retrace's picture and the speaker's sound to the
// encoders of libavcodec and libavformat.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vpc/base/rgb_picture.h"
#include "vpc/capture/video_recorder.h"
#include "vpc/core/clock.h"
#include "vpc/core/host.h"

namespace vpc {

class VideoEncoder;

class VideoRecorder final : public Observer {
 public:
  // Checks the target and starts the encoders; false from ok() (and a
  // reason) when it cannot.
  VideoRecorder(std::string path, VideoSettings settings);
  ~VideoRecorder() override;
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  void OnEvent(std::string_view line) override;
  void OnRetrace(std::uint64_t n, const MachineState& state) override;
  void OnRead(std::uint64_t n, const MachineState& state) override;
  void OnFinal(const MachineState& state) override;

 private:
  void WriteFrame(const MachineState& state);
  // Renders the sound up to (not including) machine time `until`.
  void RenderSoundUntil(Dots until);
  void RenderSamples(std::uint64_t samples);

  std::string path_;
  VideoSettings settings_;
  std::string error_;
  std::unique_ptr<VideoEncoder> encoder_;
  std::uint64_t frames_ = 0;
  std::uint64_t samples_ = 0;
  unsigned tone_ = 0;  // hertz; 0: silent
  double phase_ = 0;
  struct ToneChange {
    Dots at;
    unsigned hertz;
  };
  std::vector<ToneChange> changes_;  // not yet rendered, in time order
  std::unique_ptr<MachineState> last_read_;
  Picture screen_;       // the screen of the frame being written, and
  Picture half_screen_;  // a text-mode screen halved
};

}  // namespace vpc
