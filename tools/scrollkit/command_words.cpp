// SPDX-License-Identifier: MIT
#include "tools/scrollkit/command_words.h"

#include <regex>
#include <sstream>
#include <vector>

namespace scrollkit {

namespace {

// "" for scrollkit itself, "font " for `scrollkit font`: the words after
// "scrollkit", as CheckCommandWords writes them.
std::string CommandPath(const CLI::App& app) {
  // Only the root has no parent, so its own name never appears. Each word keeps a trailing space,
  // which the callers count on when they append "--help" or cut the last character.
  const CLI::App* parent = app.get_parent();
  return parent == nullptr ? "" : CommandPath(*parent) + app.get_name() + " ";
}

std::string CommandList(CLI::App& app) {
  std::string list;
  for (const CLI::App* command : app.get_subcommands({})) {
    // CLI11 keeps option groups among the subcommands, with an empty name. The {} filter asks for
    // all defined commands, while get_subcommands() without arguments gives those parsed from the
    // command line.
    if (command->get_name().empty()) continue;
    list += (list.empty() ? "" : ", ") + command->get_name();
  }
  return list;
}

// The innermost command given: the one whose command line was refused.
CLI::App& Innermost(CLI::App& app) {
  // With no subcommand given, this stays the app itself.
  CLI::App* innermost = &app;
  while (!innermost->get_subcommands().empty()) innermost = innermost->get_subcommands().front();
  return *innermost;
}

// The parser's sentences for a missing value and an extra word, said plainly.
std::string FontCommandReason(const std::string& path, const CLI::ParseError& error) {
  // Must be a named string: `match` holds iterators into it.
  const std::string what = error.what();
  std::smatch match;
  // Depends on the parser's wording: "--out: 1 required FILE missing" becomes "--out needs a
  // value: FILE". Any other wording falls through to the parser's own sentence.
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr &&
      std::regex_match(what, match, std::regex("(\\S+): \\d+ required (.*) missing"))) {
    return match[1].str() + " needs a value: " + match[2].str();
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr &&
      std::regex_match(what, match,
                       std::regex("The following arguments? (was|were) not expected: (.*)"))) {
    // The parser lists the extra words last first.
    std::vector<std::string> words;
    std::istringstream list(match[2].str());
    // Inserting at the front turns the order round again, so "b a" is reported as "a" "b".
    for (std::string word; list >> word;) words.insert(words.begin(), "\"" + word + "\"");
    std::string quoted;
    for (const std::string& word : words) quoted += (quoted.empty() ? "" : " ") + word;
    // Cuts the trailing space; `path` is not empty here because IsFontCommand has accepted it.
    return "'scrollkit " + path.substr(0, path.size() - 1) + "' does not take " + quoted;
  }
  return what;
}

// True for a command below font, such as "font x ", but not for font itself.
bool IsFontCommand(const std::string& path) {
  return path.starts_with("font ") && path != "font ";
}

}  // namespace

// A missing subcommand is answered for any command, other refusals only below `font`. An empty
// result means no message is made here, which covers the help request that CLI11 also throws as a
// ParseError.
std::string CommandLineRefusal(CLI::App& app, const CLI::ParseError& error) {
  CLI::App& innermost = Innermost(app);
  const std::string path = CommandPath(innermost);
  const bool required = dynamic_cast<const CLI::RequiredError*>(&error) != nullptr;
  // RequiredError is thrown for a missing option too, so the remaining tests make sure that it is
  // a subcommand that is lacking.
  if (required && innermost.get_require_subcommand_min() > 0 &&
      innermost.get_subcommands().empty() && !innermost.get_subcommands({}).empty()) {
    const std::string who = path.empty() ? "a subcommand is needed" : path + "needs a subcommand";
    return "scrollkit: " + who + " (" + path + "commands: " + CommandList(innermost) +
           ")\nRun 'scrollkit " + path + "--help' for what each does.\n";
  }
  // Of these kinds, FontCommandReason rewords only the argument mismatch and the extra words; the
  // others keep the parser's text.
  const bool refusal = required || dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr ||
                       dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr ||
                       dynamic_cast<const CLI::ValidationError*>(&error) != nullptr ||
                       dynamic_cast<const CLI::ConversionError*>(&error) != nullptr;
  if (!refusal || !IsFontCommand(path)) return "";
  return "scrollkit: " + FontCommandReason(path, error) + "\nRun 'scrollkit " + path +
         "--help' for its options.\n";
}

}  // namespace scrollkit
