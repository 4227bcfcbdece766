// SPDX-License-Identifier: MIT
// A tiny program of the virtual PC for the runner's tests: it does one kind
// of platform call that the pack's programs make, chosen by its argument, so
// the clock, the event log and the keyboard script can be checked alone.
//
//   delay MS    pauses MS milliseconds with a tone, then waits for a retrace
//   retraces N  waits for N retraces
//   keys        reads keys and prints each byte until the script runs out
//   print TEXT  writes TEXT on the console and ends (in text mode)
#include <charconv>
#include <string>

#include "kit/screen.h"
#include "vpc/pc.h"

namespace {

int Number(std::string_view text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

void RunProgram() {
  const std::string_view command = pc::ParamStr(1);
  if (command == "delay") {
    pc::Sound(440);
    pc::Delay(static_cast<std::uint16_t>(Number(pc::ParamStr(2))));
    pc::NoSound();
    WaitRetrace();
  } else if (command == "retraces") {
    for (int i = Number(pc::ParamStr(2)); i > 0; --i) WaitRetrace();
  } else if (command == "keys") {
    for (;;) pc::WriteLine(std::to_string(pc::ReadKey()));
  } else if (command == "print") {
    pc::WriteLine(pc::ParamStr(2));
  }
}
