// SPDX-License-Identifier: MIT
// Waiting for a state, never for a fixed time: a test polls for what it
// needs (a window, a picture, a finished file) until a generous deadline,
// so a busy machine only makes it slower, not fail.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

namespace sktest {

// Long enough for a machine whose every core is busy with other work; a
// state that is reached ends the wait at once.
inline constexpr std::chrono::milliseconds kGenerousDeadline{60'000};

// Asks `reached` every 20 ms until it says true (true) or the deadline
// passes (false).
bool WaitUntil(const std::function<bool()>& reached,
               std::chrono::milliseconds deadline = kGenerousDeadline);

// Waits until `file` exists, is not empty and has kept its size over a few
// polls: its writer is done with it.
bool WaitForFinishedFile(const std::filesystem::path& file,
                         std::chrono::milliseconds deadline = kGenerousDeadline);

}  // namespace sktest
