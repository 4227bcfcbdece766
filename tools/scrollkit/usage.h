// How a subcommand ends scrollkit: its status travels as CLI::RuntimeError,
// which the command line parser turns into the exit status without a word.
#pragma once

#include <string>

#include "vpc/core/exit_status.h"

namespace scrollkit {

inline constexpr int kUsageStatus = vpc::exit_status::kUsage;

// Writes "scrollkit: MESSAGE" and a pointer to the help of `command`, then
// ends scrollkit with status 64.
[[noreturn]] void UsageError(const std::string& command, const std::string& message);
// Ends scrollkit with `status` (nothing is written).
[[noreturn]] void ExitWith(int status);

// The keys that the window host keeps for itself, for help texts.
std::string HostKeysHelp();

}  // namespace scrollkit
