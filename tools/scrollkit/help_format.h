// SPDX-License-Identifier: MIT
// Help and refusals of a command line in the pack's own words: an option
// shows the name of its value ("N", "FILE") and what it does, and a number
// out of range is refused with the range the option takes.
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace scrollkit {

// The columns every help text keeps within.
inline constexpr std::size_t kHelpWidth = 80;
// What -h,--help says, in every command.
inline constexpr std::string_view kHelpFlagWords = "show this help and end";

// A help formatter that writes no type names, ranges or "REQUIRED" of the
// parser's own; an option's value is named by its type_name. Descriptions
// and footers are wrapped at spaces to kHelpWidth.
std::shared_ptr<CLI::Formatter> PlainHelpFormatter();

// Each line of `text` longer than `width` broken at spaces; a continuation
// is indented as its line is.
std::string WrapLines(std::string_view text, std::size_t width);

// The closing paragraph of a command's help: "Exit status: " and `statuses`.
std::string ExitStatusHelp(std::string_view statuses);
// The statuses of the font and palette tools: 0, 1 for a file, 64.
std::string FileToolExitStatus();

// Gives `app` and every command under it the pack's help: the formatter
// above and the one wording of -h,--help. A command keeps its parent's
// footer only when it set none of its own (the parser copies a parent's
// footer into each command made under it); such a footer, and one without
// an exit status, becomes or gains the parent's "Exit status:" paragraph,
// so every help ends with its exit statuses and none repeats its parent's
// other words.
void UseThePacksHelp(CLI::App& app);

// Takes a whole number from `low` to `high`; a refusal reads
// "--scale: takes a whole number from 1 to 16, not "abc"".
CLI::Validator WholeNumber(int low, int high);

}  // namespace scrollkit
