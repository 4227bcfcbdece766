// SPDX-License-Identifier: MIT
// scrollkit: runs, plays and records the programs of the pack.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>

#include "tools/scrollkit/command_words.h"
#include "tools/scrollkit/edit_command.h"
#include "tools/scrollkit/export_command.h"
#include "tools/scrollkit/font_command.h"
#include "tools/scrollkit/font_copy_command.h"
#include "tools/scrollkit/font_interchange_command.h"
#include "tools/scrollkit/gallery_command.h"
#include "tools/scrollkit/help_format.h"
#include "tools/scrollkit/pack.h"
#include "tools/scrollkit/page_command.h"
#include "tools/scrollkit/palette_command.h"
#include "tools/scrollkit/play_command.h"
#include "tools/scrollkit/run_command.h"
#include "tools/scrollkit/show_command.h"
#include "tools/scrollkit/usage.h"

namespace {

// What scrollkit wrote must have reached its standard output: a full disk or
// a closed pipe there is a failure, not a success.
int CheckStandardOutput(int status) {
  // Returning early also keeps a second message from following the first.
  if (status != 0) return status;  // the failure has been told already
  // Output may wait in the buffers of both cout and stdio, and a full disk shows up only when it
  // is written. Both are therefore flushed before their states are tested.
  std::cout.flush();
  if (std::fflush(stdout) == 0 && !std::ferror(stdout) && std::cout.good()) return status;
  std::cerr << "scrollkit: cannot write standard output: "
            << (errno != 0 ? std::strerror(errno) : "the output was cut short") << "\n";
  return vpc::exit_status::kSoftware;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app(
      "scrollkit: the text-scroller demos, the static text screen and the font "
      "editor of the pack, on a small virtual PC",
      "scrollkit");
  app.set_version_flag("--version", SCROLLKIT_VERSION_TEXT,
                       "show the version and revision and end");
  app.require_subcommand(1);
  app.failure_message(scrollkit::CommandLineMessage);
  app.footer("Programs: " + scrollkit::ProgramList() + "\n\n" + scrollkit::HostKeysHelp() +
             "\nRun 'scrollkit COMMAND --help' for a command's options.\n" +
             scrollkit::ExitStatusHelp("each command's own, in its help; 64 a bad command line."));

  scrollkit::AddRunCommand(app);
  scrollkit::AddPlayCommand(app);
  scrollkit::AddNewCommand(app);
  scrollkit::AddPageCommand(app);
  scrollkit::AddExportCommand(app);
  scrollkit::AddFontCommand(app);
  scrollkit::AddFontInterchangeCommands(*app.get_subcommand("font"));
  scrollkit::AddPaletteCommand(app);
  scrollkit::AddGalleryCommand(app);
  scrollkit::AddEditCommand(app);

  scrollkit::AddFontCopyCommand(*app.get_subcommand("font"));
  scrollkit::UseThePacksHelp(app);

  try {
    scrollkit::CheckCommandWords(app, argc, argv);
    app.parse(argc, argv);
  } catch (const tools::Failure& failure) {
    // Only what runs outside a command's callback: each command reports its own.
    scrollkit::Report(failure);
    return CheckStandardOutput(failure.status());
  } catch (const CLI::RuntimeError& stop) {
    return CheckStandardOutput(stop.get_exit_code());
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return CheckStandardOutput(status == 0 ? 0 : scrollkit::kUsageStatus);
  } catch (const std::bad_alloc&) {
    std::cerr << "scrollkit: out of memory\n";
    return vpc::exit_status::kSoftware;
  } catch (const std::exception& error) {
    // Every failure that is foreseen has its own message; this names the
    // rest, so that scrollkit never aborts.
    std::cerr << "scrollkit: " << error.what() << "\n";
    return vpc::exit_status::kSoftware;
  } catch (...) {
    std::cerr << "scrollkit: stopped by an unexpected error\n";
    return vpc::exit_status::kSoftware;
  }
  return CheckStandardOutput(0);
}
