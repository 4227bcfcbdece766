// The refusal of a command line that stops where a subcommand is needed
// (`scrollkit`, `scrollkit font`): it lists the subcommands there are. An
// unknown word is refused before parsing (CheckCommandWords, usage.h).
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace scrollkit {

// After `app` refused a command line: the message when the refusal was a
// missing subcommand ("scrollkit: font needs a subcommand (font commands:
// info, sheet, ...)"), else "".
std::string MissingCommandMessage(CLI::App& app, const CLI::ParseError& error);

}  // namespace scrollkit
