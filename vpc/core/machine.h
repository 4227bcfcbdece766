// SPDX-License-Identifier: MIT
// The inside of the virtual PC, shared by the machine core, its hosts and its
// recorders. Programs never include this file: they see only pc.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "vpc/core/host.h"

namespace vpc {

// ---- What hosts and the boot code call on the machine ------------------------
void InstallHost(Host* host);
// The machine as at process start, nothing kept of an earlier run: for
// benchmarks that run a program many times in one process.
void ResetMachine();
void AddObserver(Observer* observer);
void SetCommandLine(int argc, char** argv);
// Keys typed by the runner's --keys, taken by blocking reads on an empty buffer.
void SetKeyScript(std::span<const Keystroke> keys);
// A Space is put into the keyboard buffer at the start of retrace `frame`.
void SetSpaceAtRetrace(std::uint64_t frame);
// Keys still waiting in the buffer when the program ended are written here.
void SetKeyReportFile(std::string path);
// Where a data file that is not there can be found, added to the line on
// standard error that names it (the runner knows the pack's data folder);
// empty: the file layer looks beside the program's executable.
void SetMissingFileHint(std::string hint);

// A key from the host's keyboard, with the BIOS buffer rules (15 at most).
void PressKey(const Keystroke& key);
// The window was closed: every later key test is true and every read
// returns Escape, so each program ends the way it does on that key.
void RequestClose();

const MachineState& State();
// The machine's time as the program last saw it (the recorders time the
// speaker's tones by it).
Dots MachineTime();

// Ends the process: logs "exit CODE", lets observers write their files,
// shuts the host down and exits. Used by Halt, RunError and the runner's stop.
[[noreturn]] void Terminate(int exit_code);
// A recorder that cannot write its files: says so on standard error and
// makes the run end with exit 70, at once during the run, after the other
// recorders when called from OnFinal.
void RecorderFailed(const std::string& message);
// The headless runner's stop when a read finds no key: "stop 124", exit 124.
[[noreturn]] void StopForLackOfKeys();

// Files left open for writing are abandoned (their new content discarded)
// when the program stops; the file layer registers how.
void AbandonOpenFiles();

}  // namespace vpc
