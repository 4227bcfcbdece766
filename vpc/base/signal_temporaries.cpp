// SPDX-License-Identifier: MIT
#include "vpc/base/signal_temporaries.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace vpc {

namespace {

// A slot is free, being filled by the thread that claimed it, or holds a
// path the handler removes.
enum SlotState : int { kFree, kFilling, kHeld };

constexpr int kSlots = 64;
constexpr std::size_t kLongestPath = 4096;

struct Slot {
  std::atomic<int> state{kFree};
  char path[kLongestPath];
};
static_assert(std::atomic<int>::is_always_lock_free);

Slot slots[kSlots];

constexpr int kInterrupting[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls. The handler was reset to the default on
// entry and the interrupting signals are blocked while it runs, so the
// signal raised again here takes its default action as the handler returns,
// after every temporary is gone (a second signal, such as Ctrl+C passed on
// by scrollkit, waits for it too).
void RemoveTemporariesAndEnd(int signal_number) {
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == kHeld) unlink(slot.path);
  }
  raise(signal_number);
}

}  // namespace

void RememberTemporary(const char* path) noexcept {
  const std::size_t length = std::strlen(path);
  if (length >= kLongestPath) return;
  for (Slot& slot : slots) {
    int expected = kFree;
    if (slot.state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) {
      std::memcpy(slot.path, path, length + 1);
      slot.state.store(kHeld, std::memory_order_release);
      return;
    }
  }
}

void ForgetTemporary(const char* path) noexcept {
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == kHeld && std::strcmp(slot.path, path) == 0) {
      int expected = kHeld;
      slot.state.compare_exchange_strong(expected, kFree, std::memory_order_release);
      return;
    }
  }
}

void RemoveTemporariesOnSignals(std::span<const int> signals) noexcept {
  for (const int signal_number : signals) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction remove {};
    remove.sa_handler = RemoveTemporariesAndEnd;
    sigemptyset(&remove.sa_mask);
    for (const int blocked : kInterrupting) sigaddset(&remove.sa_mask, blocked);
    remove.sa_flags = static_cast<int>(SA_RESETHAND);
    sigaction(signal_number, &remove, nullptr);
  }
}

std::span<const int> InterruptingSignals() noexcept {
  return kInterrupting;
}

}  // namespace vpc
