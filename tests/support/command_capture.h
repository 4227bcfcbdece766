// SPDX-License-Identifier: MIT
// Runs a scrollkit command line on a CLI::App in this process, with its
// standard output and error captured and its exit status as the command
// would end with it.
#pragma once

#include <CLI/CLI.hpp>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

struct CapturedCommand {
  int status = 0;
  std::string out;
  std::string err;
};

// `args` follow the program's name ("scrollkit").
inline CapturedCommand RunCapturedCommand(CLI::App& app, const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  std::streambuf* old_out = std::cout.rdbuf(out.rdbuf());
  std::streambuf* old_err = std::cerr.rdbuf(err.rdbuf());
  CapturedCommand result;
  std::vector<const char*> argv{"scrollkit"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::RuntimeError& stop) {
    result.status = stop.get_exit_code();
  } catch (const CLI::ParseError& error) {
    result.status = app.exit(error) == 0 ? 0 : 64;
  }
  std::cout.rdbuf(old_out);
  std::cerr.rdbuf(old_err);
  result.out = out.str();
  result.err = err.str();
  return result;
}
