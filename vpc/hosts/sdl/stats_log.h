// SPDX-License-Identifier: MIT
// The window's pacing record (`--stats FILE`): one line per retrace and per
// present, "retrace N SECONDS" and "present N SECONDS", with the wall-clock
// time (seconds since 1970, to the nanosecond) at which the machine counted
// retrace N and at which the picture of retrace N reached the display. The
// file is written beside its name and put in place when the program ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "vpc/core/host.h"

namespace vpc::sdl {

class StatsLog final : public Observer {
 public:
  StatsLog() = default;
  ~StatsLog() override;
  StatsLog(const StatsLog&) = delete;
  StatsLog& operator=(const StatsLog&) = delete;

  // False (and the reason) when the file cannot be started.
  bool Open(const std::filesystem::path& path, std::string& error);
  bool IsOpen() const { return file_ != nullptr; }
  void OnRetrace(std::uint64_t retrace, const MachineState&) override;
  // The picture of the last retrace is on the display.
  void Presented();
  // Puts the file in place; false (and the reason) when it could not be written.
  bool Close(std::string& error);

 private:
  void Line(const char* what, std::uint64_t retrace);

  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  std::filesystem::path temporary_;
  std::uint64_t last_retrace_ = 0;
};

}  // namespace vpc::sdl
