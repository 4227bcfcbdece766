// SPDX-License-Identifier: MIT
#include "vpc/base/real_time_clock.h"

#include <cerrno>
#include <cstdint>

namespace vpc {

namespace {

// Measures dots since construction on the monotonic clock, which setting the wall time does not
// move, and sleeps until a given dot. Now rounds down and DotsAsTimespec rounds up, so the two
// agree on waking.
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

timespec MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

}  // namespace

RealTimeClock::RealTimeClock() : start_(MonotonicNow()) {}

Dots RealTimeClock::Now() const {
  const timespec now = MonotonicNow();
  std::int64_t seconds = now.tv_sec - start_.tv_sec;
  std::int64_t nanos = now.tv_nsec - start_.tv_nsec;
  if (nanos < 0) {
    nanos += kNanosPerSecond;
    --seconds;
  }
  // Seconds are scaled apart from nanoseconds: total nanoseconds times 25175000 would overflow 64
  // bits after about 12 minutes.
  return static_cast<Dots>(seconds) * kDotsPerSecond +
         static_cast<Dots>(nanos) * kDotsPerSecond / kNanosPerSecond;
}

timespec DotsAsTimespec(Dots span) {
  timespec out{};
  out.tv_sec = static_cast<time_t>(span / kDotsPerSecond);
  // One dot lasts about 39.7 ns and becomes 40; rounded down to 39, Now() would still give 0.
  out.tv_nsec = static_cast<long>(
      ((span % kDotsPerSecond) * static_cast<Dots>(kNanosPerSecond) + kDotsPerSecond - 1) /
      kDotsPerSecond);
  return out;
}

void RealTimeClock::SleepUntil(Dots t) const {
  // Rounded up, so that Now() >= t on waking.
  const timespec since_start = DotsAsTimespec(t);
  timespec target = start_;
  target.tv_sec += since_start.tv_sec;
  target.tv_nsec += since_start.tv_nsec;
  if (target.tv_nsec >= kNanosPerSecond) {
    target.tv_nsec -= kNanosPerSecond;
    ++target.tv_sec;
  }
  // The deadline is absolute, so resuming after a signal does not lengthen the sleep.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &target, nullptr) == EINTR) {
  }
}

}  // namespace vpc
