// SPDX-License-Identifier: MIT
#include "tools/scrollkit/usage.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <iostream>

namespace scrollkit {

// Turns command-line mistakes into tools::Failure exceptions, and those exceptions into text on
// standard error plus an exit status. The checks here print nothing themselves: they throw, the
// wrapper built by Guarded catches, Report prints, and a CLI::RuntimeError carries the status on
// to the parser. CheckCommandWords works on the raw arguments before parsing, so its Failure
// reaches whoever called it.
tools::Failure UsageFailure(const std::string& command, const std::string& message) {
  tools::Failure failure(message, kUsageStatus);
  // The empty speaker is set, not absent, so value_or in Report prefers it to the guarded
  // command's name and the line begins with plain "scrollkit: ".
  failure.WithHint("Run 'scrollkit " + command + " --help' for the options.").SpokenBy("");
  return failure;
}

void Report(const tools::Failure& failure, const std::string& speaker) {
  const std::string message = failure.what();
  // A SilentStop has only a status to pass on; returning here drops its hint too.
  if (message.empty()) return;
  const std::string who = failure.speaker().value_or(speaker);
  std::cerr << "scrollkit" << (who.empty() ? "" : " " + who) << ": " << message << "\n";
  if (!failure.hint().empty()) std::cerr << failure.hint() << "\n";
}

std::function<void()> Guarded(std::string speaker, std::function<void()> action) {
  return [speaker = std::move(speaker), action = std::move(action)] {
    // Only tools::Failure is translated; any other exception leaves the callback unchanged.
    try {
      action();
    } catch (const tools::Failure& failure) {
      Report(failure, speaker);
      throw CLI::RuntimeError(failure.status());
    }
  };
}

std::uint64_t WholeNumberOption(const std::string& command, const std::string& option,
                                const std::string& text, std::uint64_t lowest,
                                std::uint64_t highest) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  // For an unsigned type from_chars takes no sign or leading space and reports overflow as an
  // error. It stops at the first non-digit, so "12x" parses as 12 with stop short of end and is
  // refused.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < lowest || value > highest) {
    throw UsageFailure(command, option + " must be a whole number from " + std::to_string(lowest) +
                                    " to " + std::to_string(highest) + ", not \"" + text + "\"");
  }
  return value;
}

std::optional<std::filesystem::path> CurrentFolder() {
  std::error_code error;
  std::filesystem::path here = std::filesystem::current_path(error);
  if (error) return std::nullopt;
  return here;
}

void CheckCommandWords(CLI::App& app, int argc, char** argv) {
  CLI::App* current = &app;
  std::string path;  // "", then "font ", ...
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.starts_with("-")) continue;
    // The empty filter yields the declared subcommands; the overload without arguments would list
    // only parsed ones, and nothing is parsed yet.
    const std::vector<CLI::App*> commands = current->get_subcommands({});
    // A command without subcommands takes the remaining words as its own arguments, such as file
    // names.
    if (commands.empty()) return;
    const auto named = std::find_if(commands.begin(), commands.end(), [&](const CLI::App* command) {
      return command->get_name() == word;
    });
    if (named != commands.end()) {
      current = *named;
      path += word + " ";
      continue;
    }
    std::string names;
    for (const CLI::App* command : commands)
      names += (names.empty() ? "" : ", ") + command->get_name();
    // The trailing space in path makes both forms read well: "unknown command" at the top,
    // "unknown font command" below font.
    throw tools::Failure(
        "unknown " + path + "command \"" + word + "\" (" + path + "commands: " + names + ")",
        kUsageStatus)
        .WithHint("Run 'scrollkit " + path + "--help' for what each does.");
  }
}

std::string HostKeysHelp() {
  // Keys the programs never see: the keyboard BIOS delivers nothing for them.
  // Every host key the window handles is listed here.
  return "Keys of the window (not passed to the program):\n"
         "  Alt+Enter      fullscreen on and off\n"
         "  Ctrl+F5        screenshot: NAME-NNN.png at 1x and NAME-NNN-4x3.png as shown\n"
         "  Ctrl+Alt+F5    start or stop a GIF recording: NAME-NNN.gif\n"
         "  F12            the same (for X servers that take Ctrl+Alt+F5)\n"
         "  F11            whole-number pixel sizes with black bars, on and off\n"
         "Captures go into the current folder.\n"
         "Closing the window ends the program as a key press would (the editor as Escape).\n";
}

}  // namespace scrollkit
