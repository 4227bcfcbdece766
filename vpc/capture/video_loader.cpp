// SPDX-License-Identifier: MIT
// The video recorder lives in a module of its own (scrollkit-video.so,
// beside the executable), loaded only when a run asks for a video: every
// other run starts without libavcodec, libavformat and what they pull in.
#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "vpc/capture/video_recorder.h"

namespace vpc {

namespace {

namespace fs = std::filesystem;

// The folder of the running executable; empty when it cannot be told.
fs::path ExecutableFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : self.parent_path();
}

}  // namespace

std::unique_ptr<Observer> MakeVideoRecorder(const std::string& path, VideoSettings settings,
                                            std::string& error) {
  const fs::path module = ExecutableFolder() / kVideoModule;
  const std::string cannot = "cannot load the video recorder " + module.string() + ": ";
  // Never closed: the recorder's code must stay until the process ends.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // The loader's reason names the file first: the message names it once.
    const char* reason = dlerror();
    std::string why = reason != nullptr ? reason : "unknown reason";
    const std::string named = module.string() + ": ";
    if (why.starts_with(named)) why.erase(0, named.size());
    error = cannot + why;
    return nullptr;
  }
  const auto make = reinterpret_cast<VideoRecorderEntry>(dlsym(handle, kVideoEntry));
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
