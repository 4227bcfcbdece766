// SPDX-License-Identifier: MIT
#include "tools/scrollkit/command_words.h"

#include <vector>

namespace scrollkit {

namespace {

// "" for scrollkit itself, "font " for `scrollkit font`: the words after
// "scrollkit", as CheckCommandWords writes them.
std::string CommandPath(const CLI::App& app) {
  const CLI::App* parent = app.get_parent();
  // Builds from the root down, leaving out the root's own name. Each word ends in a space, so
  // callers can append "--help" directly.
  return parent == nullptr ? "" : CommandPath(*parent) + app.get_name() + " ";
}

std::string CommandList(const CLI::App& app) {
  std::string list;
  // With a filter, CLI11 returns the defined subcommands; without one, only those found on the
  // command line, which is what Innermost uses.
  for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
    // CLI11 keeps option groups as subcommands without a name; they are not commands a user can
    // type.
    if (command->get_name().empty()) continue;
    list += (list.empty() ? "" : ", ") + command->get_name();
  }
  return list;
}

// The innermost command given: the one whose command line was refused.
const CLI::App& Innermost(const CLI::App& app) {
  // Takes the first parsed subcommand at each level and stops where there is none; with no command
  // given, this is `app` itself.
  const CLI::App* innermost = &app;
  while (!innermost->get_subcommands().empty()) innermost = innermost->get_subcommands().front();
  return *innermost;
}

template <typename Kind>
bool Is(const CLI::Error& error) {
  return dynamic_cast<const Kind*>(&error) != nullptr;
}

// The option a value is missing for: the parser's sentence starts with its name.
const CLI::Option* OptionLackingAValue(const CLI::App& command, const std::string& what) {
  for (const CLI::Option* option : command.get_options()) {
    // The colon is part of the match, so "--in" is not taken for "--input".
    if (what.starts_with(option->get_name() + ":")) return option;
  }
  return nullptr;
}

std::string Quoted(const std::vector<std::string>& words) {
  std::string quoted;
  for (const std::string& word : words) quoted += (quoted.empty() ? "\"" : " \"") + word + "\"";
  return quoted;
}

// A font command's refusal said plainly, or "" where the parser's sentence stands.
std::string FontCommandReason(const CLI::App& command, const std::string& path,
                              const CLI::Error& error) {
  const std::string what = error.what();
  if (Is<CLI::ArgumentMismatch>(error)) {
    // If no option matches, the parser's own sentence is returned at the end.
    if (const CLI::Option* option = OptionLackingAValue(command, what))
      return option->get_name() + " needs a value: " + option->get_type_name();
  }
  if (Is<CLI::ExtrasError>(error) && !command.remaining().empty())
    return "'scrollkit " + path.substr(0, path.size() - 1) + "' does not take " +
           Quoted(command.remaining());
  return what;
}

bool IsFontCommand(const std::string& path) {
  // True for commands below font only: "font " alone is refused.
  return path.starts_with("font ") && path != "font ";
}

}  // namespace

std::string CommandLineMessage(const CLI::App* app, const CLI::Error& error) {
  const CLI::App& innermost = Innermost(*app);
  const std::string path = CommandPath(innermost);
  const bool required = Is<CLI::RequiredError>(error);
  // CLI11 raises RequiredError for a missing option as well, so the other conditions pick out the
  // case of a missing subcommand. For `scrollkit font` the message begins "scrollkit: font needs a
  // subcommand (font commands: ".
  if (required && innermost.get_require_subcommand_min() > 0 &&
      innermost.get_subcommands().empty() && !CommandList(innermost).empty()) {
    const std::string who = path.empty() ? "a subcommand is needed" : path + "needs a subcommand";
    return "scrollkit: " + who + " (" + path + "commands: " + CommandList(innermost) +
           ")\nRun 'scrollkit " + path + "--help' for what each does.\n";
  }
  // Only mistakes in the command line count as refusals; other errors, and refusals outside the
  // font commands, get the general message below.
  const bool refusal = required || Is<CLI::ArgumentMismatch>(error) ||
                       Is<CLI::ExtrasError>(error) || Is<CLI::ValidationError>(error) ||
                       Is<CLI::ConversionError>(error);
  if (refusal && IsFontCommand(path)) {
    return "scrollkit: " + FontCommandReason(innermost, path, error) + "\nRun 'scrollkit " + path +
           "--help' for its options.\n";
  }
  return "scrollkit: " + std::string(error.what()) +
         "\nRun 'scrollkit --help' for the commands, 'scrollkit COMMAND --help' for their "
         "options.\n";
}

}  // namespace scrollkit
