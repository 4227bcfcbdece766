// SPDX-License-Identifier: MIT
// The dot clock of a host that runs in real time (the window's, the
// tour's): dots since the host started, on the system's monotonic clock,
// and a sleep until a moment of it.
#pragma once

#include <time.h>

#include "vpc/base/dots.h"

namespace vpc {

// A span of dots as a timespec, rounded up to the next nanosecond, so that a
// wait of that long has passed them all.
timespec DotsAsTimespec(Dots span);

class RealTimeClock {
 public:
  RealTimeClock();
  Dots Now() const;
  // Sleeps until Now() >= t (at once when t has passed).
  void SleepUntil(Dots t) const;

 private:
  timespec start_{};
};

}  // namespace vpc
