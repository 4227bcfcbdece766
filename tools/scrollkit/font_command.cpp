#include "tools/scrollkit/font_command.h"

#include <iostream>

namespace scrollkit {

void AddFontCommand(CLI::App& app) {
  CLI::App* font = app.add_subcommand("font", "Inspect, draw, decompile and compile font files");
  font->require_subcommand(1);
  for (const char* name : {"info", "sheet", "decompile", "compile"}) {
    CLI::App* sub = font->add_subcommand(name, "not available yet");
    sub->callback([] {
      std::cerr << "scrollkit font: not available yet\n";
      throw CLI::RuntimeError(1);
    });
  }
}

}  // namespace scrollkit
