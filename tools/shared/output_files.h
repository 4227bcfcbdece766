// SPDX-License-Identifier: MIT
// The one writer of the tools, over vpc::AtomicFile: every output is written
// beside its target and renamed into place when whole, never opened on a
// device, FIFO or folder, never over a read-only file; a failure throws
// FileFailure ("cannot write PATH: REASON") and leaves the old file.
//
// Before anything is written a command names its outputs and its inputs:
// an output that is one of the inputs (the same file by links, device and
// inode, or the same path where it does not exist yet) is refused.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vpc {
class AtomicFile;
}

namespace tools {

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes);
void WriteFile(const std::string& path, std::string_view text);

// Several files that land together: Stage writes each one beside its
// target, Commit puts them all in place as a set (vpc::CommitTogether: two
// commits of the same set never leave a mixed one). Files never committed
// are discarded.
class OutputBatch {
 public:
  OutputBatch();
  OutputBatch(const OutputBatch&) = delete;
  OutputBatch& operator=(const OutputBatch&) = delete;
  ~OutputBatch();

  void Stage(const std::string& path, std::span<const std::uint8_t> bytes);
  void Stage(const std::string& path, std::string_view text);
  void Commit();

 private:
  std::vector<std::unique_ptr<vpc::AtomicFile>> files_;
};

// True when `a` and `b` name one file: the same device and inode once links
// are followed, or, where either does not exist, the same path once links
// and "." and ".." are resolved.
bool IsSameFile(const std::string& a, const std::string& b);

// Throws Failure (exit status 64, a mistake of the command line) when an
// output is one of the inputs or two outputs are one file:
// "cannot write OUT: it is the input IN", "... it is also the output OTHER".
// Empty names are skipped.
void RefuseOutputOntoInput(const std::vector<std::string>& outputs,
                           const std::vector<std::string>& inputs);

}  // namespace tools
