// SPDX-License-Identifier: MIT
// The PC speaker as a square wave through SDL audio. The device is opened at
// the first tone, quietly (the sound libraries' own complaints about a
// missing card are held back); when none opens the speaker stays silent and,
// when asked to be verbose, says so once on standard error.
#pragma once

#include <SDL_audio.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace vpc::sdl {

class Speaker {
 public:
  Speaker(std::string program_name, bool verbose)
      : program_name_(std::move(program_name)), verbose_(verbose) {}
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;
  ~Speaker() { Close(); }

  void StartTone(unsigned hertz);
  void StopTone();
  void Close();

 private:
  bool Open();
  static void Fill(void* self, Uint8* stream, int length);

  bool OpenQuietly();

  std::string program_name_;
  bool verbose_ = false;
  bool tried_ = false;
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 0;
  std::atomic<std::uint32_t> step_{0};  // phase step per sample, 2^32 a period
  std::uint32_t phase_ = 0;             // touched by the audio thread only
};

}  // namespace vpc::sdl
