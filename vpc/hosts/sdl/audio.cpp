// SPDX-License-Identifier: MIT
#include "vpc/hosts/sdl/audio.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace vpc::sdl {

namespace {

// About a tenth of full scale: a speaker beep, not a blast.
constexpr Sint16 kAmplitude = 3000;

// Holds back what the sound libraries write on standard error (ALSA writes
// several lines when there is no card) for as long as it lives.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

bool Speaker::Open() {
  if (tried_) return device_ != 0;
  tried_ = true;
  const bool opened = OpenQuietly();
  if (!opened && verbose_) {
    std::fprintf(stderr, "%s: no sound: %s\n", program_name_.c_str(), SDL_GetError());
  }
  return opened;
}

bool Speaker::OpenQuietly() {
  const QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &Speaker::Fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) return false;
  rate_ = have.freq;
  return true;
}

void Speaker::StartTone(unsigned hertz) {
  if (!Open()) return;
  // Above half the sample rate a square wave cannot be drawn: stay silent.
  const auto rate = static_cast<std::uint64_t>(rate_);
  const std::uint64_t step =
      hertz == 0 || 2 * hertz >= rate ? 0 : (std::uint64_t{hertz} << 32) / rate;
  step_.store(static_cast<std::uint32_t>(step));
  SDL_PauseAudioDevice(device_, 0);
}

void Speaker::StopTone() {
  step_.store(0);
  if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
}

void Speaker::Close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void Speaker::Fill(void* self, Uint8* stream, int length) {
  auto& speaker = *static_cast<Speaker*>(self);
  const std::uint32_t step = speaker.step_.load();
  const auto samples = static_cast<std::size_t>(length) / sizeof(Sint16);
  for (std::size_t i = 0; i < samples; ++i) {
    Sint16 value = 0;
    if (step != 0) {
      value = speaker.phase_ < 0x80000000u ? kAmplitude : static_cast<Sint16>(-kAmplitude);
      speaker.phase_ += step;
    }
    std::memcpy(stream + i * sizeof(Sint16), &value, sizeof value);
  }
}

}  // namespace vpc::sdl
