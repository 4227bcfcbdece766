// SPDX-License-Identifier: MIT
// An X server of the tests' own (Xvfb) and the tools that drive a program's
// window in it: xdotool for keys and window sizes, xwd and ImageMagick for
// screenshots.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/wait.h"

namespace wintest {

namespace fs = std::filesystem;

bool HaveProgram(const std::string& name);

class XServer {
 public:
  // Starts Xvfb on a free display with a screen of width x height; nullptr
  // (and the reason) when it does not come up.
  static std::unique_ptr<XServer> Start(int width, int height, std::string& error);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& display() const { return display_; }
  // Runs a shell command with DISPLAY set to this server; its standard output.
  std::string Run(const std::string& command) const;

 private:
  XServer(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}
  pid_t pid_;
  std::string display_;
};

// A program of the build running in a window on `server`.
class WindowedProgram {
 public:
  // Starts build/`program` in `cwd` with the test environment for SDL (the
  // software path, dummy audio, a private home) and `extra_env`.
  // An entry of extra_env without "=" removes that variable.
  WindowedProgram(const XServer& server, const std::string& program, const fs::path& cwd,
                  const std::vector<std::string>& extra_env = {},
                  const std::vector<std::string>& args = {});
  ~WindowedProgram();
  WindowedProgram(const WindowedProgram&) = delete;
  WindowedProgram& operator=(const WindowedProgram&) = delete;

  // The X window id of the program's window, once it is mapped ("" if it
  // does not appear within the timeout). Its title starts with the name.
  std::string WaitForWindow(std::chrono::seconds timeout = std::chrono::seconds(60));
  // The exit code, or nullopt while it still runs after `timeout`.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
  bool Running();
  std::string ErrorOutput() const;

 private:
  const XServer& server_;
  std::string name_;
  fs::path home_;
  fs::path err_file_;
  pid_t pid_ = -1;
  std::optional<int> exit_code_;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, row after row
  const std::uint8_t* At(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)) *
                3];
  }
};

// A screenshot of one window (xwd | convert to PPM); nullopt if it fails.
std::optional<Image> ShootWindow(const XServer& server, const std::string& window);

// True when some pixel of the image is not black.
bool ShowsSomething(const Image& image);

// Shoots the window until a shot of width x height satisfies `wanted` or
// the deadline passes; the last shot of that size (nullopt if none had it).
std::optional<Image> ShootUntil(const XServer& server, const std::string& window, int width,
                                int height, const std::function<bool(const Image&)>& wanted,
                                std::chrono::milliseconds deadline = sktest::kGenerousDeadline);

// Waits until the window, width x height, shows something other than
// black: the program runs its frames and reads keys.
bool WaitForPicture(const XServer& server, const std::string& window, int width, int height,
                    std::chrono::milliseconds deadline = sktest::kGenerousDeadline);

// Waits until the window, width x height, has shown `count` new pictures
// in turn, each different from the one before: the program runs on.
bool ShowsNewPictures(const XServer& server, const std::string& window, int width, int height,
                      int count, std::chrono::milliseconds deadline = sktest::kGenerousDeadline);

// Waits until the window is width x height; its last "Geometry: WxH" line.
std::string WaitForSize(const XServer& server, const std::string& window, int width, int height,
                        std::chrono::milliseconds deadline = sktest::kGenerousDeadline);

}  // namespace wintest
