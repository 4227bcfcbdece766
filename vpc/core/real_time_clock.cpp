// SPDX-License-Identifier: MIT
#include "vpc/core/real_time_clock.h"

#include <cerrno>
#include <cstdint>

namespace vpc {

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

// tv_nsec stays below one second, and the clock does not jump when the date is set, so times taken
// from it can be subtracted.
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
  // Borrow a second: from 5.9 s to 7.1 s the differences are 2 s and -800,000,000 ns, which become
  // 1 s and 200,000,000 ns.
  if (nanos < 0) {
    nanos += kNanosPerSecond;
    --seconds;
  }
  return static_cast<Dots>(seconds) * kDotsPerSecond +
         static_cast<Dots>(nanos) * kDotsPerSecond / kNanosPerSecond;
}

void RealTimeClock::SleepUntil(Dots t) const {
  // Rounded up, so that Now() >= t on waking.
  const auto nanos = static_cast<std::int64_t>(
      ((t % kDotsPerSecond) * static_cast<Dots>(kNanosPerSecond) + kDotsPerSecond - 1) /
      kDotsPerSecond);
  // An absolute target lets a sleep broken by a signal resume without drifting. Both nanosecond
  // parts add up to less than two seconds, so one carry is enough.
  timespec target = start_;
  target.tv_sec += static_cast<time_t>(t / kDotsPerSecond);
  target.tv_nsec += nanos;
  if (target.tv_nsec >= kNanosPerSecond) {
    target.tv_nsec -= kNanosPerSecond;
    ++target.tv_sec;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &target, nullptr) == EINTR) {
  }
}

}  // namespace vpc
