// SPDX-License-Identifier: MIT
// The video recorder lives in a module of its own (scrollkit-video.so,
// beside the executable), loaded only when a run asks for a video: every
// other run starts without libavcodec, libavformat and what they pull in.
#include <dlfcn.h>

#include <string>

#include "vpc/base/module.h"
#include "vpc/capture/video_recorder.h"

namespace vpc {

std::unique_ptr<Observer> MakeVideoRecorder(const std::string& path, VideoSettings settings,
                                            std::string& error) {
  const OpenedModule module = OpenModuleBesideExecutable(kVideoModule);
  const std::string cannot = "cannot load the video recorder " + module.path.string() + ": ";
  if (module.handle == nullptr) {
    error = cannot + module.error;
    return nullptr;
  }
  const auto make = reinterpret_cast<VideoRecorderEntry>(dlsym(module.handle, kVideoEntry));
  if (make == nullptr) {
    error = cannot + "it has no " + kVideoEntry;
    return nullptr;
  }
  std::unique_ptr<Observer> recorder;
  make(path, settings, recorder, error);
  if (recorder == nullptr && error.empty()) error = cannot + "it made no recorder";
  return recorder;
}

}  // namespace vpc
