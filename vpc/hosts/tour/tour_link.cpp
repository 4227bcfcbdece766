// SPDX-License-Identifier: MIT
#include "vpc/hosts/tour/tour_link.h"

#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <utility>

namespace vpc::tour {

// Cuts a caption of 250 bytes to its first 200, so the length fits the 8 bits of text_length. No
// terminator is written: CaptionOf goes by the length alone.
Message CaptionMessage(std::string_view caption) {
  Message message;
  message.kind = MessageKind::kCaption;
  const std::size_t length = std::min(caption.size(), kCaptionBytes);
  std::copy_n(caption.data(), length, message.text.data());
  message.text_length = static_cast<std::uint8_t>(length);
  return message;
}

std::string_view CaptionOf(const Message& message) {
  // The length came over the socket, so it is held to the array's size. The view points into
  // `message` and must not outlive it.
  return {message.text.data(), std::min<std::size_t>(message.text_length, kCaptionBytes)};
}

bool SendMessage(int socket, const Message& message) {
  for (;;) {
    // MSG_NOSIGNAL turns a write to a closed link into an error return; without it SIGPIPE would
    // by default end the process. A full socket also returns false, and the message is dropped.
    const ssize_t sent = send(socket, &message, sizeof message, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent == static_cast<ssize_t>(sizeof message)) return true;
    if (sent < 0 && errno == EINTR) continue;
    return false;
  }
}

// `closed` is set but never cleared here, so the caller starts it at false and checks it after a
// nullopt.
std::optional<Message> ReceiveMessage(int socket, bool& closed) {
  Message message;
  for (;;) {
    const ssize_t got = recv(socket, &message, sizeof message, MSG_DONTWAIT);
    if (got == static_cast<ssize_t>(sizeof message)) return message;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return std::nullopt;
    // End of stream, an error, or a message of the wrong size: the link is
    // no longer one this side can trust.
    closed = true;
    return std::nullopt;
  }
}

ScreenMapping ScreenMapping::Create() {
  const int fd = memfd_create("scrollkit-tour-screen", MFD_CLOEXEC);
  if (fd < 0) return {};
  // A new memfd has length 0, and touching mapped pages past a file's end raises SIGBUS, so it
  // gets its size before Attach maps it.
  if (ftruncate(fd, sizeof(SharedScreen)) != 0) {
    close(fd);
    return {};
  }
  ScreenMapping mapping = Attach(fd);
  // Only the creating side constructs the screen; an attaching side must keep what is already
  // there.
  if (mapping.screen_ != nullptr) new (mapping.screen_) SharedScreen();
  return mapping;
}

// Owns `fd` from here on: it is closed on failure, and otherwise by Release.
ScreenMapping ScreenMapping::Attach(int fd) {
  void* memory = mmap(nullptr, sizeof(SharedScreen), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return {};
  }
  return ScreenMapping(fd, static_cast<SharedScreen*>(memory));
}

ScreenMapping::~ScreenMapping() {
  Release();
}

ScreenMapping::ScreenMapping(ScreenMapping&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), screen_(std::exchange(other.screen_, nullptr)) {}

ScreenMapping& ScreenMapping::operator=(ScreenMapping&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    screen_ = std::exchange(other.screen_, nullptr);
  }
  return *this;
}

void ScreenMapping::Release() {
  if (screen_ != nullptr) munmap(screen_, sizeof(SharedScreen));
  if (fd_ >= 0) close(fd_);
  // Reset so that another Release does nothing.
  screen_ = nullptr;
  fd_ = -1;
}

Bell Bell::Create() {
  // Non-blocking, so Clear returns at once when nothing has rung.
  return Bell(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
}

Bell::~Bell() {
  if (fd_ >= 0) close(fd_);
}

Bell::Bell(Bell&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Bell& Bell::operator=(Bell&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void Bell::Ring() const {
  const std::uint64_t one = 1;
  // Fails only when the count is full, and then the bell rings already.
  while (write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void Bell::Clear() const {
  std::uint64_t rings = 0;
  // One read takes the whole count and zeroes it: after three rings `rings` is 3 and the next wait
  // sleeps.
  while (read(fd_, &rings, sizeof rings) < 0 && errno == EINTR) {
  }
}

namespace {

// Copies `from` over `to` in blocks, each only where it differs.
void CopyWhereDifferent(std::span<const std::uint8_t> from, std::span<std::uint8_t> to) {
  constexpr std::size_t kBlock = 256;
  for (std::size_t start = 0; start < from.size(); start += kBlock) {
    // The last block may be short: 1000 bytes end in one of 232. `to` must be at least as long as
    // `from`.
    const std::size_t length = std::min(kBlock, from.size() - start);
    if (std::memcmp(&from[start], &to[start], length) != 0) {
      std::memcpy(&to[start], &from[start], length);
    }
  }
}

}  // namespace

void WriteScreen(SharedScreen& shared, const MachineState& state, std::uint64_t version) {
  const std::uint32_t start = shared.sequence.load(std::memory_order_relaxed);
  // A present moves the sequence from 4 to 5, then to 6. The fence keeps the writes below from
  // being seen ahead of the odd number. This works for one writer only.
  shared.sequence.store(start + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  shared.mode = state.mode;
  shared.cursor_row = static_cast<std::uint32_t>(state.cursor_row);
  shared.cursor_column = static_cast<std::uint32_t>(state.cursor_column);
  // The window needs the window bytes only when it shows them.
  if (shared.version != version || shared.presents == 0) {
    // The first present copies even if its version equals the initial 0.
    CopyWhereDifferent(state.video, shared.video);
    CopyWhereDifferent(state.dac, shared.dac);
    CopyWhereDifferent(state.text, shared.text);
  }
  shared.version = version;
  ++shared.presents;
  // The release store makes the whole screen visible to a reader whose acquire load sees this even
  // number.
  shared.sequence.store(start + 2, std::memory_order_release);
}

bool ReadScreen(const SharedScreen& shared, ScreenStamp& stamp, MachineState& state) {
  const std::uint32_t before = shared.sequence.load(std::memory_order_acquire);
  if (before % 2 != 0 || shared.presents == stamp.presents) return false;
  const ScreenStamp next{shared.presents, shared.version};
  state.mode = shared.mode;
  state.cursor_row = static_cast<int>(shared.cursor_row);
  state.cursor_column = static_cast<int>(shared.cursor_column);
  // A stamp with no presents has no bytes yet, so its version 0 proves nothing.
  if (next.version != stamp.version || stamp.presents == 0) {
    state.video = shared.video;
    state.dac = shared.dac;
    state.text = shared.text;
  }
  // Keeps the copies above from moving past the second look at the sequence.
  std::atomic_thread_fence(std::memory_order_acquire);
  // `state` may now mix two screens, so it counts only after true. The stamp stays put, so the
  // next call copies again.
  if (shared.sequence.load(std::memory_order_relaxed) != before) return false;
  stamp = next;
  return true;
}

}  // namespace vpc::tour
