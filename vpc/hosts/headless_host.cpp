// SPDX-License-Identifier: MIT
// The headless host: the clock moves only when the program waits, so a run
// is as fast as the CPU allows and every run gives the same bytes.
#include "vpc/hosts/host_factories.h"

namespace vpc {

namespace {

class HeadlessHost final : public Host {
 public:
  bool IsHeadless() const override { return true; }
  Dots Now() override { return now_; }
  void SleepUntil(Dots t) override {
    if (t > now_) now_ = t;
  }
  void PumpEvents() override {}
  void WaitForInput(Dots until) override { SleepUntil(until); }
  void Present(const MachineState&, std::uint64_t) override {}
  void StartTone(unsigned) override {}
  void StopTone() override {}

 private:
  Dots now_ = 0;
};

}  // namespace

std::unique_ptr<Host> MakeHeadlessHost() {
  return std::make_unique<HeadlessHost>();
}

}  // namespace vpc
