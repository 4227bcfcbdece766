// SPDX-License-Identifier: MIT
#include "tools/scrollkit/help_format.h"

#include <charconv>
#include <string>

namespace scrollkit {

namespace {

// Overrides just the text after an option's name; the rest of the help layout stays that of CLI11.
class PlainFormatter : public CLI::Formatter {
 public:
  std::string make_option_opts(const CLI::Option* option) const override {
    // Positionals and flags, whose type size is 0, show no value; an option named N gives " N".
    if (option->get_positional() || option->get_type_size() == 0) return "";
    const std::string value = option->get_type_name();
    return value.empty() ? "" : " " + value;
  }
};

}  // namespace

std::shared_ptr<CLI::Formatter> PlainHelpFormatter() {
  auto formatter = std::make_shared<PlainFormatter>();
  // The words the refusals use too: "font commands: info, sheet, ...".
  formatter->label("Subcommands", "Commands");
  formatter->label("SUBCOMMAND", "COMMAND");
  formatter->label("Positionals", "Files");
  return formatter;
}

CLI::Validator WholeNumber(int low, int high) {
  // CLI11 takes an empty result as acceptance and other text as the refusal. The empty description
  // at the end keeps the range out of the help.
  return CLI::Validator(
      [low, high](std::string& text) -> std::string {
        int value = 0;
        const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The end check refuses "12x", where parsing stops after 12; the status check refuses
        // empty text and numbers too large for int.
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
