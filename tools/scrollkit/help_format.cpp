// SPDX-License-Identifier: MIT
#include "tools/scrollkit/help_format.h"

#include <charconv>
#include <sstream>
#include <string>
#include <vector>

namespace scrollkit {

namespace {

// Shapes the help of the whole command tree and words the refusal of bad numbers. UseThePacksHelp
// walks down from the top command, giving each one a PlainFormatter, the common help flag and a
// footer worked out from its parent's. The formatter passes descriptions and footers through
// WrapLines when help is printed, so the stored texts stay unwrapped. That matters because the
// exit status paragraph is found by this heading and taken up to the next newline: ExitStatusHelp
// writes the heading and ExitStatusPart searches for it, so both must use the same constant.
constexpr std::string_view kExitStatus = "Exit status:";

class PlainFormatter : public CLI::Formatter {
 public:
  std::string make_option_opts(const CLI::Option* option) const override {
    // Positionals and flags, whose type size is 0, have no value name to show.
    if (option->get_positional() || option->get_type_size() == 0) return "";
    const std::string value = option->get_type_name();
    return value.empty() ? "" : " " + value;
  }
  // The parser puts a description after the column of names and indents
  // each of its lines so.
  std::string make_option_desc(const CLI::Option* option) const override {
    // The description shares its line with the names, so only the rest of the width is left: with
    // a 30-column name field, 50 columns.
    return WrapLines(CLI::Formatter::make_option_desc(option), kHelpWidth - get_column_width());
  }
  std::string make_subcommand(const CLI::App* sub) const override {
    std::stringstream out;
    CLI::detail::format_help(out, sub->get_display_name(true),
                             WrapLines(sub->get_description(), kHelpWidth - get_column_width()),
                             get_column_width());
    return out.str();
  }
  std::string make_description(const CLI::App* app) const override {
    const std::string description = app->get_description();
    return description.empty() ? "" : WrapLines(description, kHelpWidth) + "\n";
  }
  std::string make_footer(const CLI::App* app) const override {
    const std::string footer = app->get_footer();
    return footer.empty() ? "" : WrapLines(footer, kHelpWidth) + "\n";
  }
};

// The paragraph of `footer` that starts "Exit status:", to its end.
std::string ExitStatusPart(const std::string& footer) {
  // Accepts the heading only at the start of a line, so the same words inside a sentence do not
  // count. In "Skips.\nExit status: 0 done." the newline is at 6 and the paragraph starts at 7.
  const std::size_t at =
      footer.starts_with(kExitStatus) ? 0 : footer.find("\n" + std::string(kExitStatus));
  if (at == std::string::npos) return "";
  const std::size_t start = at == 0 ? 0 : at + 1;
  const std::size_t end = footer.find('\n', start);
  return footer.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void UseThePacksHelpBelow(CLI::App& command, const std::string& parent_footer) {
  command.formatter(PlainHelpFormatter());
  command.set_help_flag("-h,--help", std::string(kHelpFlagWords));
  const std::string status = ExitStatusPart(parent_footer);
  // The top command has no parent to inherit from, so its footer stays as it was set.
  if (command.get_parent() != nullptr) {
    const std::string own = command.get_footer();
    // Equal text is the only sign that a footer was inherited and not set by the command itself.
    if (own == parent_footer) {
      command.footer(status);
    } else if (ExitStatusPart(own).empty() && !status.empty()) {
      command.footer(own.empty() ? status : own + "\n" + status);
    }
  }
  // Read after the changes above, so a status paragraph gained here is handed on to the commands
  // below.
  const std::string footer = command.get_footer();
  // The empty filter asks for every subcommand; without an argument the parser returns only those
  // found on the command line.
  for (CLI::App* sub : command.get_subcommands({})) {
    // The heading of the list in the pack's word; the parser heads it by the group's name.
    if (sub->get_group() == "Subcommands") sub->group("Commands");
    UseThePacksHelpBelow(*sub, footer);
  }
}

}  // namespace

// Works line by line and keeps the text's own newlines, including a last one. With width 10, "
// aaa bbb ccc" is cut at the space at index 9 into "  aaa bbb" and "  ccc".
std::string WrapLines(std::string_view text, std::size_t width) {
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
    const std::string margin(indent, ' ');
    std::string current;
    // Each pass removes more than `indent` characters and puts back just `indent`, so the line
    // shrinks and the loop ends.
    while (line.size() > width && width > indent + 1) {
      // The last space within the width that is not part of the indent.
      std::size_t cut = line.rfind(' ', width);
      // A word too long for the width is not split: the cut moves to the first space after it, and
      // with no such space the line stays long.
      if (cut == std::string_view::npos || cut <= indent) cut = line.find(' ', width);
      if (cut == std::string_view::npos) break;
      out += std::string(line.substr(0, cut)) + "\n";
      line.remove_prefix(cut);
      const std::size_t next = line.find_first_not_of(' ');
      line.remove_prefix(next == std::string_view::npos ? line.size() : next);
      // `line` may point into `current`, so the new text is built in full before it replaces the
      // old.
      current = margin + std::string(line);
      line = current;
    }
    out += std::string(line);
    if (end == text.size()) break;
    out += "\n";
    start = end + 1;
  }
  return out;
}

std::string ExitStatusHelp(std::string_view statuses) {
  return std::string(kExitStatus) + " " + std::string(statuses);
}

std::string FileToolExitStatus() {
  return ExitStatusHelp(
      "0 done; 1 a file that cannot be read, used or written (the message names it and why); "
      "64 a bad command line.");
}

// Reaches only commands that already exist, so call it after all of them have been added.
void UseThePacksHelp(CLI::App& app) {
  UseThePacksHelpBelow(app, "");
}

std::shared_ptr<CLI::Formatter> PlainHelpFormatter() {
  auto formatter = std::make_shared<PlainFormatter>();
  // The words the refusals use too: "font commands: info, sheet, ...".
  formatter->label("Subcommands", "Commands");
  formatter->label("SUBCOMMAND", "COMMAND");
  formatter->label("Positionals", "Files");
  return formatter;
}

// An empty string accepts the text, any other is the refusal. from_chars takes no leading space or
// plus sign and reports overflow, and the end check turns down "12x", so all of these are refused;
// "07" passes as 7.
CLI::Validator WholeNumber(int low, int high) {
  return CLI::Validator(
      [low, high](std::string& text) -> std::string {
        int value = 0;
        const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (status == std::errc() && end == text.data() + text.size() && value >= low &&
            value <= high) {
          return "";
        }
        return "takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
               ", not \"" + text + "\"";
      },
      "");
}

}  // namespace scrollkit
