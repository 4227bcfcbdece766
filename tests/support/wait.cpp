// SPDX-License-Identifier: MIT
#include "tests/support/wait.h"

#include <cstdint>
#include <system_error>
#include <thread>

namespace sktest {

namespace {
// Polls a condition until it holds or time runs out. WaitForFinishedFile hands WaitUntil a
// condition that remembers the file's size between polls.
constexpr std::chrono::milliseconds kPoll{20};
// How many polls in a row a finished file keeps its size.
constexpr int kSteadyPolls = 5;
}  // namespace

bool WaitUntil(const std::function<bool()>& reached, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    // Asked before the clock is checked, so even a zero deadline gets one try.
    if (reached()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(kPoll);
  }
}

bool WaitForFinishedFile(const std::filesystem::path& file, std::chrono::milliseconds deadline) {
  std::uintmax_t last_size = 0;
  int steady = 0;
  return WaitUntil(
      [&] {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        if (error || size == 0) {
          steady = 0;
          return false;
        }
        // The first non-zero size only sets the baseline; five more equal readings, about 100 ms,
        // are needed.
        steady = size == last_size ? steady + 1 : 0;
        last_size = size;
        return steady >= kSteadyPolls;
      },
      deadline);
}

}  // namespace sktest
