// The PC speaker as a square wave through SDL audio. The device is opened at
// the first tone; when none opens the speaker stays silent.
#pragma once

#include <SDL_audio.h>

#include <atomic>
#include <cstdint>

namespace vpc::sdl {

class Speaker {
 public:
  Speaker() = default;
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;
  ~Speaker() { Close(); }

  void StartTone(unsigned hertz);
  void StopTone();
  void Close();

 private:
  bool Open();
  static void Fill(void* self, Uint8* stream, int length);

  bool tried_ = false;
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 0;
  std::atomic<std::uint32_t> step_{0};  // phase step per sample, 2^32 a period
  std::uint32_t phase_ = 0;             // touched by the audio thread only
};

}  // namespace vpc::sdl
