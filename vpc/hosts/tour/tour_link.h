// SPDX-License-Identifier: MIT
// The link between a program run in the tour and the tour's window: one
// shared screen (a memfd both map) that the program fills at each present
// and the window reads at its own pace, a bell (an eventfd) the program
// rings after each present, and one socket of fixed-size messages each way
// (the program's tones and caption; the window's keys, close and recording
// switch).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "vpc/core/state.h"

namespace vpc::tour {

// The screen as the program last presented it. `sequence` is odd while the
// program writes; a reader copies the rest and keeps the copy only when
// `sequence` was the same even number before and after.
struct SharedScreen {
  std::atomic<std::uint32_t> sequence{0};
  std::uint32_t cursor_row = 0;
  std::uint32_t cursor_column = 0;
  std::uint8_t mode = 0x03;
  std::uint64_t version = 0;
  std::uint64_t presents = 0;  // grows at each present; 0: nothing shown yet
  std::array<std::uint8_t, kWindowBytes> video{};
  std::array<std::uint8_t, kDacBytes> dac{};
  std::array<std::uint8_t, kTextBytes> text{};
};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free,
              "the shared screen's sequence works across processes only lock-free");

enum class MessageKind : std::uint8_t {
  // program -> window
  kTone,  // number: hertz
  kSilence,
  kCaption,  // text
  // window -> program
  kKey,  // key
  kClose,
  kToggleRecording,
};

inline constexpr std::size_t kCaptionBytes = 200;

struct Message {
  MessageKind kind = MessageKind::kTone;
  Keystroke key{};
  std::uint32_t number = 0;
  std::uint8_t text_length = 0;
  std::array<char, kCaptionBytes> text{};
};

Message CaptionMessage(std::string_view caption);
std::string_view CaptionOf(const Message& message);

// Sends one message without waiting; false when the socket is full or gone.
bool SendMessage(int socket, const Message& message);
// Receives one message without waiting: nullopt when none waits; `closed`
// is set when the other side is gone.
std::optional<Message> ReceiveMessage(int socket, bool& closed);

// The shared screen in a memfd, mapped for both sides.
class ScreenMapping {
 public:
  // Makes a new memfd of the right size; null screen() when it cannot.
  static ScreenMapping Create();
  // Maps the memfd handed over by the tour.
  static ScreenMapping Attach(int fd);
  ScreenMapping() = default;
  ~ScreenMapping();
  ScreenMapping(ScreenMapping&& other) noexcept;
  ScreenMapping& operator=(ScreenMapping&& other) noexcept;
  ScreenMapping(const ScreenMapping&) = delete;
  ScreenMapping& operator=(const ScreenMapping&) = delete;

  SharedScreen* screen() const { return screen_; }
  int fd() const { return fd_; }

 private:
  ScreenMapping(int fd, SharedScreen* screen) : fd_(fd), screen_(screen) {}
  void Release();
  int fd_ = -1;
  SharedScreen* screen_ = nullptr;
};

// The program's call that a new screen is in the shared screen. A present
// comes at every retrace and the window sleeps until it: an eventfd wakes
// it for less than a message does (no socket buffer is taken and charged),
// and rings the window has not taken yet count once.
class Bell {
 public:
  // Makes a new one; fd() < 0 when it cannot.
  static Bell Create();
  // Takes the eventfd handed over by the tour.
  static Bell Adopt(int fd) { return Bell(fd); }
  Bell() = default;
  ~Bell();
  Bell(Bell&& other) noexcept;
  Bell& operator=(Bell&& other) noexcept;
  Bell(const Bell&) = delete;
  Bell& operator=(const Bell&) = delete;

  void Ring() const;
  // Takes the rings so far, so that a wait on fd() sleeps until the next.
  void Clear() const;
  int fd() const { return fd_; }

 private:
  explicit Bell(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// The program's side: copies the machine's screen in. Only the blocks
// that differ from the shared copy are written: the window's core holds the
// shared screen in its cache, and each line written is one it must fetch
// again.
void WriteScreen(SharedScreen& shared, const MachineState& state, std::uint64_t version);
// What the window has taken of the shared screen so far.
struct ScreenStamp {
  std::uint64_t presents = 0;
  std::uint64_t version = 0;
};
// The window's side: takes the newest complete screen into `state` (the
// window bytes only when their version changed) and moves `stamp` on; false
// when nothing was presented since `stamp` or the program was writing (its
// ring of the bell follows then).
bool ReadScreen(const SharedScreen& shared, ScreenStamp& stamp, MachineState& state);

}  // namespace vpc::tour
