#include "tools/scrollkit/command_words.h"

namespace scrollkit {

namespace {

// "" for scrollkit itself, "font " for `scrollkit font`: the words after
// "scrollkit", as CheckCommandWords writes them.
std::string CommandPath(const CLI::App& app) {
  const CLI::App* parent = app.get_parent();
  return parent == nullptr ? "" : CommandPath(*parent) + app.get_name() + " ";
}

std::string CommandList(CLI::App& app) {
  std::string list;
  for (const CLI::App* command : app.get_subcommands({})) {
    if (command->get_name().empty()) continue;
    list += (list.empty() ? "" : ", ") + command->get_name();
  }
  return list;
}

}  // namespace

std::string MissingCommandMessage(CLI::App& app, const CLI::ParseError& error) {
  if (dynamic_cast<const CLI::RequiredError*>(&error) == nullptr) return "";
  // The innermost command given is the one that lacks its subcommand.
  CLI::App* innermost = &app;
  while (!innermost->get_subcommands().empty()) innermost = innermost->get_subcommands().front();
  if (innermost->get_require_subcommand_min() == 0 || innermost->get_subcommands({}).empty())
    return "";
  const std::string path = CommandPath(*innermost);
  const std::string who = path.empty() ? "a subcommand is needed" : path + "needs a subcommand";
  return "scrollkit: " + who + " (" + path + "commands: " + CommandList(*innermost) +
         ")\nRun 'scrollkit " + path + "--help' for what each does.\n";
}

}  // namespace scrollkit
