// SPDX-License-Identifier: MIT
// The tour's host: the program runs as in its own window, on the same
// real-time dot clock, but its screen goes into the tour's shared screen and
// its keys come from the tour's window over the link.
#include <poll.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "vpc/base/exit_status.h"
#include "vpc/base/real_time_clock.h"
#include "vpc/capture/screenshot.h"
#include "vpc/core/machine.h"
#include "vpc/hosts/host_factories.h"
#include "vpc/hosts/tour/tour_link.h"

namespace vpc {

namespace {

// How long PumpEvents trusts the last look at the link: the programs ask
// for keys at every retrace, right after the retrace's sleep has looked.
constexpr Dots kLookAgain = kDotsPerSecond / 1000;

class TourHost final : public Host {
 public:
  TourHost(Captures& captures, int socket, tour::ScreenMapping screen, tour::Bell bell)
      : captures_(captures), socket_(socket), screen_(std::move(screen)), bell_(std::move(bell)) {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  }
  ~TourHost() override { Shutdown(); }
  TourHost(const TourHost&) = delete;
  TourHost& operator=(const TourHost&) = delete;

  bool IsHeadless() const override { return false; }

  Dots Now() override { return clock_.Now(); }

  void SleepUntil(Dots t) override {
    // The sleep is a wait on the link, so keys are taken as they come and
    // a retrace with none costs no look of its own.
    for (Dots now = Now(); now < t && !closed_; now = Now()) {
      if (WaitOnLink(now, t)) TakeMessages();
    }
    if (closed_) clock_.SleepUntil(t);
  }

  void PumpEvents() override {
    if (Now() - looked_ >= kLookAgain) TakeMessages();
  }

  void WaitForInput(Dots until) override {
    if (TakeMessages()) return;
    while (!closed_) {
      const Dots now = Now();
      if (now >= until) return;
      if (WaitOnLink(now, until) && TakeMessages()) return;
    }
  }

  void Present(const MachineState& state, std::uint64_t version) override {
    if (shut_down_) return;
    if (shown_ && version == version_ && state.mode == mode_ && state.cursor_row == row_ &&
        state.cursor_column == column_) {
      return;
    }
    shown_ = true;
    version_ = version;
    mode_ = state.mode;
    row_ = state.cursor_row;
    column_ = state.cursor_column;
    tour::WriteScreen(*screen_.screen(), state, version);
    bell_.Ring();
  }

  void StartTone(unsigned hertz) override {
    Send({.kind = tour::MessageKind::kTone, .number = hertz});
  }
  void StopTone() override { Send({.kind = tour::MessageKind::kSilence}); }
  void SetCaption(std::string_view caption) override { Send(tour::CaptionMessage(caption)); }

  void Shutdown() override {
    if (shut_down_) return;
    shut_down_ = true;
    StopTone();
    close(socket_);
  }

 private:
  void Send(const tour::Message& message) {
    if (!shut_down_ && !closed_) tour::SendMessage(socket_, message);
  }

  // Sleeps until `until` (kForever: no limit) or until the link can be
  // read; true in the second case.
  bool WaitOnLink(Dots now, Dots until) {
    // Rounded up, so that Now() >= until on waking.
    const timespec timeout = DotsAsTimespec(until - now);
    pollfd wait_for{socket_, POLLIN, 0};
    const int ready = ppoll(&wait_for, 1, until == kForever ? nullptr : &timeout, nullptr);
    if (ready == 0) looked_ = Now();
    return ready > 0;
  }

  // Takes every waiting message; true when a key or a close came in.
  bool TakeMessages() {
    if (closed_) return true;
    looked_ = Now();
    bool input = false;
    bool gone = false;
    while (const std::optional<tour::Message> message = tour::ReceiveMessage(socket_, gone)) {
      switch (message->kind) {
        case tour::MessageKind::kKey:
          PressKey(message->key);
          input = true;
          break;
        case tour::MessageKind::kClose:
          gone = true;
          break;
        case tour::MessageKind::kToggleRecording:
          captures_.ToggleRecording();
          break;
        default:
          break;
      }
    }
    // The tour closed its window or went away: the program ends as it
    // does when its own window is closed.
    if (gone) {
      closed_ = true;
      RequestClose();
      return true;
    }
    return input;
  }

  Captures& captures_;
  int socket_;
  tour::ScreenMapping screen_;
  tour::Bell bell_;
  RealTimeClock clock_;
  Dots looked_ = 0;  // when the link was last found empty
  bool shut_down_ = false;
  bool closed_ = false;
  bool shown_ = false;
  std::uint64_t version_ = 0;
  std::uint8_t mode_ = 0;
  int row_ = 0;
  int column_ = 0;
};

}  // namespace

std::unique_ptr<Host> MakeTourHost(Captures& captures, int socket, int screen_fd, int bell_fd) {
  tour::Bell bell = tour::Bell::Adopt(bell_fd);
  tour::ScreenMapping screen = tour::ScreenMapping::Attach(screen_fd);
  if (screen.screen() == nullptr) {
    std::fprintf(stderr, "scrollkit: cannot map the tour's screen\n");
    return nullptr;
  }
  return std::make_unique<TourHost>(captures, socket, std::move(screen), std::move(bell));
}

}  // namespace vpc
