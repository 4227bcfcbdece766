// SPDX-License-Identifier: MIT
// What one more process woken at every retrace costs: the floor under the
// tour's CPU beside a program's own window. A program in its own window
// sleeps until each retrace and draws; in the tour the program sleeps until
// each retrace and wakes the tour's window, which draws. Here a "program"
// sleeps until each of 700 retraces (10 s at 70 Hz) and, in the second and
// third ways, wakes a "window" process that waits for it, as the tour's
// link did (a socket message) and does (an eventfd). Each line gives both
// processes' run time (/proc/self/schedstat) per retrace.
//
//   build/wake_cost [RETRACES]
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr long kRetraceNanos = 14'268'000;  // 70.086 Hz

enum class Way { kSleepOnly, kSocket, kEventfd };

std::int64_t OwnRunTime() {
  std::ifstream stat("/proc/self/schedstat");
  std::int64_t nanos = 0;
  stat >> nanos;
  return nanos;
}

// The program's side: sleeps until each retrace on an absolute clock, then
// wakes the window the way given.
std::int64_t RunProgram(Way way, int retraces, int socket, int bell) {
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  const std::array<char, 212> message{};  // the link's message size
  timespec at{};
  clock_gettime(CLOCK_MONOTONIC, &at);
  const std::int64_t start = OwnRunTime();
  for (int i = 0; i < retraces; ++i) {
    at.tv_nsec += kRetraceNanos;
    if (at.tv_nsec >= 1'000'000'000) {
      at.tv_nsec -= 1'000'000'000;
      ++at.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
    if (way == Way::kSocket) send(socket, message.data(), message.size(), MSG_DONTWAIT);
    if (way == Way::kEventfd) {
      const std::uint64_t one = 1;
      if (write(bell, &one, sizeof one) < 0) return -1;
    }
  }
  return OwnRunTime() - start;
}

// The window's side: waits for each wake and takes it.
std::int64_t RunWindow(Way way, int retraces, int socket, int bell) {
  std::array<char, 212> message{};
  const std::int64_t start = OwnRunTime();
  for (int i = 0; i < retraces; ++i) {
    pollfd wait_for{way == Way::kSocket ? socket : bell, POLLIN, 0};
    if (poll(&wait_for, 1, 1000) != 1) break;
    if (way == Way::kSocket) recv(socket, message.data(), message.size(), MSG_DONTWAIT);
    std::uint64_t rings = 0;
    if (way == Way::kEventfd && read(bell, &rings, sizeof rings) < 0) break;
  }
  return OwnRunTime() - start;
}

void Measure(const char* label, Way way, int retraces) {
  int link[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, link) != 0) std::exit(1);
  const int bell = eventfd(0, EFD_NONBLOCK);
  int report[2];
  if (bell < 0 || pipe(report) != 0) std::exit(1);
  pid_t window = -1;
  if (way != Way::kSleepOnly) {
    window = fork();
    if (window == 0) {
      const std::int64_t nanos = RunWindow(way, retraces, link[1], bell);
      if (write(report[1], &nanos, sizeof nanos) != sizeof nanos) _exit(1);
      _exit(0);
    }
  }
  const std::int64_t program = RunProgram(way, retraces, link[0], bell);
  std::int64_t woken = 0;
  if (window > 0) {
    if (read(report[0], &woken, sizeof woken) != sizeof woken) woken = 0;
    waitpid(window, nullptr, 0);
  }
  const double per = 1e-3 / retraces;
  const auto program_us = static_cast<double>(program) * per;
  const auto window_us = static_cast<double>(woken) * per;
  std::printf("%-30s program %5.1f us + window %5.1f us = %5.1f us a retrace (%.2f %% of a core)\n",
              label, program_us, window_us, program_us + window_us,
              100.0 * (program_us + window_us) * 1e3 / static_cast<double>(kRetraceNanos));
  close(link[0]);
  close(link[1]);
  close(bell);
  close(report[0]);
  close(report[1]);
}

}  // namespace

int main(int argc, char** argv) {
  const int retraces = argc > 1 ? std::atoi(argv[1]) : 700;
  if (retraces <= 0) {
    std::fprintf(stderr, "usage: wake_cost [RETRACES]\n");
    return 2;
  }
  Measure("a sleep until each retrace:", Way::kSleepOnly, retraces);
  Measure("and a socket message wakes:", Way::kSocket, retraces);
  Measure("and an eventfd wakes:", Way::kEventfd, retraces);
  return 0;
}
