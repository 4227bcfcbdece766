// SPDX-License-Identifier: MIT
// What a host gives the machine (clock, picture, input, sound) and what a
// recorder is shown of a run. Hosts and recorders implement these; the
// machine calls them.
#pragma once

#include <cstdint>
#include <string_view>

#include "vpc/core/clock.h"
#include "vpc/core/state.h"

namespace vpc {

// ---- Hosts --------------------------------------------------------------------
// A host gives the machine its clock, its picture, its input and its sound.
// The machine calls it; the host feeds input back through PressKey and
// RequestClose below.
class Host {
 public:
  virtual ~Host() = default;
  virtual bool IsHeadless() const = 0;
  // Time since the program started.
  virtual Dots Now() = 0;
  // Returns once Now() >= t (a headless host simply moves its clock to t).
  // A window host keeps its window alive and takes input while it waits.
  virtual void SleepUntil(Dots t) = 0;
  // Takes pending input events (keys, window close) without waiting.
  virtual void PumpEvents() = 0;
  // Waits until an input event arrives or Now() >= until (kForever: no limit).
  virtual void WaitForInput(Dots until) = 0;
  // The screen at a retrace or at a keyboard read. `version` grows whenever
  // video memory, the DAC, the text screen or the mode changed.
  virtual void Present(const MachineState& state, std::uint64_t version) = 0;
  virtual void StartTone(unsigned hertz) = 0;
  virtual void StopTone() = 0;
  virtual void SetCaption(std::string_view) {}
  // The program set a video mode: its screen is wanted. A window host opens
  // its window now, so that the tens of milliseconds this takes pass before
  // the program's first retraces rather than between two of them.
  virtual void ScreenWanted() {}
  // The program ended with `exit_code`; `last_line` is the last line it
  // wrote to the console, code page 437 ("" for none). Called once, before Shutdown. A
  // window may show it before it closes.
  virtual void Ended(int /*exit_code*/, std::string_view /*last_line*/) {}
  // Called once when the program ends, before the process exits.
  virtual void Shutdown() {}
};

// ---- Observers: the recorders of the runner ---------------------------------
class Observer {
 public:
  virtual ~Observer() = default;
  // One line of events.log ("retrace 1", "read 3", "exit 0", ...).
  virtual void OnEvent(std::string_view) {}
  virtual void OnRetrace(std::uint64_t, const MachineState&) {}
  virtual void OnRead(std::uint64_t, const MachineState&) {}
  virtual void OnFinal(const MachineState&) {}
};

}  // namespace vpc
