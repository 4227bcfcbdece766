// SPDX-License-Identifier: MIT
// The bounds a reader keeps as properties of a fuzz target: the memory one
// input makes it hold at its peak stays under a cap that grows with the
// input's size, and the time it takes stays under a bound linear in the size
// (processor time of the thread, so that a busy machine finds nothing). On
// a machine busy with other fuzzers the processor time of the same input
// varies twentyfold, so the time bound is loose: it finds runaway work (a
// quadratic reader on a large input, which takes minutes or hours), while
// bench/hostile_inputs.sh shows the readers' times themselves.
// Memory is counted by the sanitizer's allocation hooks, so only builds with
// AddressSanitizer check it (the fuzzing build and the sanitized tree); the
// time is checked everywhere.
#pragma once

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>

#include "fuzz/harness.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCROLLKIT_FUZZ_COUNTS_MEMORY 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(SCROLLKIT_FUZZ_COUNTS_MEMORY)
#define SCROLLKIT_FUZZ_COUNTS_MEMORY 1
#endif

#if defined(SCROLLKIT_FUZZ_COUNTS_MEMORY)
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// The sanitizer run-time's interface, where its header is not installed.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                  std::size_t),
                                              void (*free_hook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
}
#endif
#endif

namespace fuzz {

struct Bounds {
  std::size_t bytes_per_input_byte;  // memory: this many times the input...
  std::size_t base_bytes;            // ...and this much besides
  double seconds_per_byte;           // time: this long a byte...
  double base_seconds;               // ...and this long besides
};

namespace memory_count {

inline std::atomic<std::size_t> current{0};
inline std::atomic<std::size_t> peak{0};

#if defined(SCROLLKIT_FUZZ_COUNTS_MEMORY)
inline void OnMalloc(const volatile void*, std::size_t size) {
  const std::size_t now = current.fetch_add(size, std::memory_order_relaxed) + size;
  std::size_t seen = peak.load(std::memory_order_relaxed);
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
}

inline void OnFree(const volatile void* pointer) {
  const std::size_t size = __sanitizer_get_allocated_size(pointer);
  current.fetch_sub(std::min(size, current.load(std::memory_order_relaxed)),
                    std::memory_order_relaxed);
}

inline const bool installed = (__sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree), true);
#endif

}  // namespace memory_count

// Watches one input from its construction to Check().
class BoundsWatch {
 public:
  BoundsWatch(std::size_t input_size, const Bounds& bounds)
      : size_(input_size),
        bounds_(bounds),
        start_memory_(memory_count::current.load()),
        start_seconds_(ThreadSeconds()) {
    memory_count::peak.store(start_memory_);
  }

  void Check(const std::string& what) const {
    const double seconds = ThreadSeconds() - start_seconds_;
    const double allowed_seconds =
        bounds_.base_seconds + bounds_.seconds_per_byte * static_cast<double>(size_);
    if (seconds > allowed_seconds)
      Fail(what + " took " + std::to_string(seconds) + " s for " + std::to_string(size_) +
           " bytes, more than " + std::to_string(allowed_seconds) + " s");
#if defined(SCROLLKIT_FUZZ_COUNTS_MEMORY)
    const std::size_t peak = memory_count::peak.load();
    const std::size_t held = peak > start_memory_ ? peak - start_memory_ : 0;
    const std::size_t allowed = bounds_.base_bytes + bounds_.bytes_per_input_byte * size_;
    if (held > allowed)
      Fail(what + " held " + std::to_string(held) + " bytes for " + std::to_string(size_) +
           " bytes of input, more than " + std::to_string(allowed));
#endif
  }

 private:
  std::size_t size_;
  Bounds bounds_;
  static double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  }

  std::size_t start_memory_;
  double start_seconds_;
};

}  // namespace fuzz
