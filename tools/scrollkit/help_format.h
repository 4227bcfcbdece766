// SPDX-License-Identifier: MIT
// Help and refusals of a command line in the pack's own words: an option
// shows the name of its value ("N", "FILE") and what it does, and a number
// out of range is refused with the range the option takes.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>

namespace scrollkit {

// A help formatter that writes no type names, ranges or "REQUIRED" of the
// parser's own; an option's value is named by its type_name.
std::shared_ptr<CLI::Formatter> PlainHelpFormatter();

// Takes a whole number from `low` to `high`; a refusal reads
// "--scale: takes a whole number from 1 to 16, not "abc"".
CLI::Validator WholeNumber(int low, int high);

}  // namespace scrollkit
