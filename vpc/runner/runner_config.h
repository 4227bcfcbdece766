// SPDX-License-Identifier: MIT
// What `scrollkit run` asks of a program process: the host to use and the
// recordings to make. The runner passes it through one environment variable
// that the program removes at start-up, so it never reaches a child process.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vpc/capture/recorders.h"
#include "vpc/core/show.h"
#include "vpc/core/state.h"

namespace vpc {

inline constexpr const char* kRunnerVariable = "SCROLLKIT_RUNNER";
// A request longer than one environment string may be (a very long key
// list or show text) travels in a file the program inherits: the variable
// then holds "fd:N".
inline constexpr std::string_view kRequestFilePrefix = "fd:";

struct RunnerConfig {
  bool headless = false;
  std::uint64_t frames = 0;  // 0: no Space is typed
  std::vector<Keystroke> keys;
  RecordingRequest recording;
  std::string key_report;  // where the keys left unread at exit are written
  // Test hook: "OP:N:CODE" makes the Nth call of file operation OP (open,
  // create, seek, read, write, eof, close) fail with DOS error CODE.
  std::string file_fault;
  // Where the window's capture keys put their files; empty: the current
  // folder. The tour runs demos in the data folder but captures where the
  // user started it.
  std::string capture_dir;
  // Added to the message about a data file that is not there: where the
  // pack keeps its copy and how to get it.
  std::string missing_file_hint;
  // A show's text and files in place of the program's own.
  ShowSubstitution show;
  // The window's own options (ignored headless).
  std::string stats_file;  // a wall-clock time for every retrace and present
  bool integer_scale = false;
  bool verbose = false;
  // The window's size when it opens (0: 960 x 720), and whether it opens
  // full screen. Left out of a request that keeps the defaults.
  int window_width = 0;
  int window_height = 0;
  bool fullscreen = false;
  // The tour's window: the program's end of the tour's socket, the shared
  // screen's memfd and its bell's eventfd, all inherited; -1: no tour.
  int tour_socket = -1;
  int tour_screen = -1;
  int tour_bell = -1;
};

// The request is "NAME=VALUE;" for each field, in the order of one table
// that both directions read.
std::string EncodeRunnerConfig(const RunnerConfig& config);
// The program's side: the request from the variable (or the file it names),
// the variable removed. nullopt without a request, or with `error` set when
// the named file cannot be read.
std::optional<std::string> TakeRunnerRequest(std::string& error);
// Returns nullopt (and a reason naming the field) for text that
// EncodeRunnerConfig did not make: an unknown field, a field given twice, a
// malformed value.
std::optional<RunnerConfig> DecodeRunnerConfig(std::string_view text, std::string& error);
// The fields' names, in the order the request writes them.
std::vector<std::string_view> RunnerRequestFieldNames();

}  // namespace vpc
