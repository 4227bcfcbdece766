// SPDX-License-Identifier: MIT
// The temporary files this process is writing, kept where a signal handler
// can reach them. When SIGINT, SIGTERM or SIGHUP ends the process, the
// handler removes them and the process then ends by the signal's default
// action, exactly as it would have: an interrupted recording leaves no
// hidden temporary beside its target. SIGKILL cannot be caught; the next
// write of the same target (or of the same dump folder) sweeps what a
// killed writer left, as it always has.
//
// Remembering and forgetting take no lock and allocate nothing, so any
// thread may do either while a handler runs on another.
#pragma once

#include <span>

namespace vpc {

// Remembers `path` until it is forgotten. A path longer than the registry
// holds, or one more than it has room for, is not remembered: the sweep of
// a later write still removes it.
void RememberTemporary(const char* path) noexcept;
// Forgets `path` once it is renamed into place or removed.
void ForgetTemporary(const char* path) noexcept;

// Each of `signals` whose action is still the default one (not ignored, not
// caught by someone else) removes the remembered temporaries and then takes
// its default action.
void RemoveTemporariesOnSignals(std::span<const int> signals) noexcept;

// The signals that end a process interrupted from outside: SIGINT, SIGTERM,
// SIGHUP.
std::span<const int> InterruptingSignals() noexcept;

}  // namespace vpc
