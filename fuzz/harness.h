// SPDX-License-Identifier: MIT
// What the fuzz targets share: kit routines and whole programs run inside the
// harness process on the headless host, and the end of a program (Halt, the
// run-time error stop, Ctrl+Break, the stop for lack of keys) comes back here
// as an exception instead of ending the process.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

struct ProgramEnded {
  int exit_code;
};

// Once per process: the headless host, the terminate handler, a fresh scratch
// folder (on tmpfs when there is one; the current folder stays, since the
// fuzzer's own paths may be relative) and standard output sent to /dev/null,
// where the programs' console text goes.
void StartHarness();

// Runs `body` and returns the exit code the program ended with, or nullopt
// when `body` returned. Files the program left open are abandoned, like the
// machine does at the end of a process.
template <typename Body>
std::optional<int> RunGuarded(Body&& body);

// Stops the fuzzer with a finding.
[[noreturn]] void Fail(const std::string& what);

// The absolute name of a file in the scratch folder.
std::string ScratchPath(std::string_view name);
void WriteScratchFile(std::string_view name, std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> ReadScratchFile(std::string_view name);
// The names in the scratch folder, sorted, hidden ones included.
std::vector<std::string> ScratchFiles();
void ClearScratch();

// Releases the font after a run that ended anywhere, zero-fills the
// FontTable as a fresh process has it, and checks that the heap is whole
// again (as many 64 KiB blocks fit as at start-up).
void ResetFont();

// The bytes the empty heap holds in blocks, measured at start-up; a little
// less than its size.
std::size_t HeapCapacity();

void AbandonFiles();

}  // namespace fuzz

template <typename Body>
std::optional<int> fuzz::RunGuarded(Body&& body) {
  std::optional<int> ended;
  try {
    body();
  } catch (const ProgramEnded& end) {
    ended = end.exit_code;
  }
  AbandonFiles();
  return ended;
}
