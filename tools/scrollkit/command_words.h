// SPDX-License-Identifier: MIT
// Refusals of a command line in the pack's own words, where the parser's
// would say less, given to the parser as its failure message
// (CLI::App::failure_message):
//  - one that stops where a subcommand is needed (`scrollkit`, `scrollkit
//    font`) lists the subcommands there are (an unknown word is refused
//    before parsing: CheckCommandWords, usage.h);
//  - one of the font commands names what is wrong without the parser's
//    phrases, and points to that command's own help;
//  - any other is the parser's sentence and a pointer to the help.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace scrollkit {

// The message for `error`, which `app` (scrollkit's own App) refused.
std::string CommandLineMessage(const CLI::App* app, const CLI::Error& error);

}  // namespace scrollkit
