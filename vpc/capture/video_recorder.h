// SPDX-License-Identifier: MIT
// The recording of a run as a video (--video FILE.mp4 or FILE.webm). Every
// retrace is one frame, at exactly the screen's rate of 25175000 / 359200
// (about 70.086) frames a second, so picture and sound never drift; or, at
// a frame rate of its own (--video-fps 60), each frame shows the retrace
// nearest its time. Frame 0 is retrace 1.
//
// Every pixel of the 320x200 screen becomes a block of 5 x 6 (1600 x 1200,
// the 4:3 shape of the monitor); a text-mode screen is halved into 320x200
// first, as the GIF recording fits it. The picture goes out as yuv420p
// (H.264 in .mp4, VP9 in .webm), or without loss as RGB (--lossless). The
// speaker's tones are the sound track, as a square wave.
//
// The video appears whole when the run ends; a run that stops on a failure
// leaves no file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vpc/base/screen_geometry.h"
#include "vpc/core/clock.h"
#include "vpc/core/host.h"

namespace vpc {

inline constexpr int kVideoPixelWidth = 5;
inline constexpr int kVideoPixelHeight = 6;
inline constexpr int kVideoWidth = kGraphicsWidth * kVideoPixelWidth;     // 1600
inline constexpr int kVideoHeight = kGraphicsHeight * kVideoPixelHeight;  // 1200
inline constexpr int kAudioRate = 48000;
inline constexpr unsigned kMaxVideoFps = 70;

struct VideoSettings {
  unsigned fps = 0;  // 0: the screen's own rate, one frame per retrace
  bool lossless = false;
};

// The retrace (from 1) that video frame j (from 0) shows.
constexpr std::uint64_t RetraceOfVideoFrame(std::uint64_t j, unsigned fps) {
  if (fps == 0) return j + 1;
  // j / fps seconds after retrace 1, counted in frames of the screen: nearest.
  const std::uint64_t dots = j * kDotsPerSecond;
  const std::uint64_t frame = std::uint64_t{fps} * kDotsPerFrame;
  return 1 + (2 * dots + frame) / (2 * frame);
}

// How many audio samples the first `frames` video frames last.
constexpr std::uint64_t AudioSamplesOfVideo(std::uint64_t frames, unsigned fps) {
  if (fps == 0) return frames * kDotsPerFrame * kAudioRate / kDotsPerSecond;
  return frames * kAudioRate / fps;
}

// The recorder lives in a module of its own (kVideoModule, beside the
// executable), which a program loads only when a run asks for a video: no
// other run loads libavformat, libavcodec and the libraries they pull in.
// The recorder, or null and why it cannot be had (the module cannot be
// loaded, the target cannot be written, the encoders do not start).
std::unique_ptr<Observer> MakeVideoRecorder(const std::string& path, VideoSettings settings,
                                            std::string& error);

// The video module and the one function it exports. Like the window's
// module it is never linked into a program: it calls the program's own
// machine through the symbols the program exports.
inline constexpr const char* kVideoModule = "scrollkit-video.so";
inline constexpr const char* kVideoEntry = "scrollkit_video_recorder";
using VideoRecorderEntry = void (*)(const std::string& path, const VideoSettings& settings,
                                    std::unique_ptr<Observer>& recorder, std::string& error);

}  // namespace vpc
