// SPDX-License-Identifier: MIT
// How a subcommand ends scrollkit: it throws tools::Failure; the command's
// callback (Guarded) writes the message in the tool's one form and ends
// with the failure's status, as CLI::RuntimeError, which the command line
// parser turns into the exit status without a word.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tools/shared/failure.h"
#include "vpc/base/exit_status.h"

namespace CLI {
class App;
}

namespace scrollkit {

inline constexpr int kUsageStatus = vpc::exit_status::kUsage;

// A mistake on the command line: "scrollkit: MESSAGE" and a pointer to the
// help of `command`, status 64.
tools::Failure UsageFailure(const std::string& command, const std::string& message);

// Writes `failure` as scrollkit says it: "scrollkit: MESSAGE", or "scrollkit
// SPEAKER: MESSAGE" when a command speaks, then its hint line, if any. An
// empty message writes nothing.
void Report(const tools::Failure& failure, const std::string& speaker = "");

// `action` as the work of a command that speaks as `speaker` ("" for plain
// "scrollkit: "): a tools::Failure it throws is reported and ends scrollkit
// with its status.
std::function<void()> Guarded(std::string speaker, std::function<void()> action);

// The longest run --frames may ask for: 10,000,000 retraces, about 40 hours.
inline constexpr std::uint64_t kMaxFrames = 10'000'000;

// The whole number `text` given to `option` of `command`, from `lowest` to
// `highest`; anything else (a sign, a fraction, a number too big for any
// type) is a usage error that names the range.
std::uint64_t WholeNumberOption(const std::string& command, const std::string& option,
                                const std::string& text, std::uint64_t lowest,
                                std::uint64_t highest);

// The current folder, or nullopt when it no longer exists.
std::optional<std::filesystem::path> CurrentFolder();

// Before parsing: a word where a command is expected that names none is
// refused with exit 64, naming the word and the commands there are
// (`scrollkit bogus`, `scrollkit font bogus`).
void CheckCommandWords(CLI::App& app, int argc, char** argv);

// The keys that the window host keeps for itself, for help texts.
std::string HostKeysHelp();

}  // namespace scrollkit
