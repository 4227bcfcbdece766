// SPDX-License-Identifier: MIT
// Runs the build's scrollkit with a deadline (a command that hangs on a FIFO
// is reported, not waited for), optionally as an unprivileged user or with
// its standard output sent to a given file; and the fixtures the tests make
// inside their own folders: FIFOs, device nodes, a small full disk.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace fonttest {

namespace fs = std::filesystem;

struct ToolRun {
  bool finished = false;  // false: still running at the deadline, then killed
  int exit_code = -1;
  std::string out;
  std::string err;
};

struct ToolRunOptions {
  std::optional<fs::path> standard_output;  // default: captured
  bool as_nobody = false;                   // run as uid/gid 65534
};

ToolRun RunTool(const std::vector<std::string>& args, const fs::path& cwd,
                const ToolRunOptions& options = {});

// Every entry under `folder` with its size and type: what a run may change.
std::map<std::string, std::string> Listing(const fs::path& folder);

// A character device node (major, minor) at `path`; false when this system
// does not allow making one.
bool MakeCharacterDevice(const fs::path& path, unsigned major, unsigned minor);

// A small tmpfs mounted at `mount_point` (made), filled up to the last byte;
// unmounted again at the end. Mounted() is false where mounting is not allowed.
class FullDisk {
 public:
  explicit FullDisk(const fs::path& mount_point);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  bool Mounted() const { return mounted_; }
  // Fills every free byte (after the files the test wants there are made).
  void Fill();

 private:
  fs::path mount_point_;
  bool mounted_ = false;
};

}  // namespace fonttest
