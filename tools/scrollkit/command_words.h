// SPDX-License-Identifier: MIT
// Refusals of a command line in the pack's own words, where the parser's
// would say less:
//  - one that stops where a subcommand is needed (`scrollkit`, `scrollkit
//    font`) lists the subcommands there are (an unknown word is refused
//    before parsing: CheckCommandWords, usage.h);
//  - one of the font commands names what is wrong without the parser's
//    phrases, and points to that command's own help.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace scrollkit {

// After `app` refused a command line with `error`: the message to write, or
// "" where the parser's own message stands.
std::string CommandLineRefusal(CLI::App& app, const CLI::ParseError& error);

}  // namespace scrollkit
