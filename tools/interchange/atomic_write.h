// SPDX-License-Identifier: MIT
// Reading inputs and writing outputs of the importers and exporters. Every
// output goes through vpc::AtomicFile (beside its target, flushed to disk,
// renamed into place; no device, FIFO or folder is ever opened as a target),
// and the files of one command land together: all are written before any is
// renamed.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vpc {
class AtomicFile;
}

namespace interchange {

// A file that cannot be read or written; the message names it and the reason.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a whole regular file (at most `limit` bytes); throws FileError.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path,
                                        std::size_t limit = std::size_t{256} << 20);

// Several files that land together: Stage writes each one beside its
// target, Commit puts them all in place. Files never committed are discarded.
class OutputBatch {
 public:
  OutputBatch();
  OutputBatch(const OutputBatch&) = delete;
  OutputBatch& operator=(const OutputBatch&) = delete;
  ~OutputBatch();

  void Stage(const std::string& path, std::span<const std::uint8_t> bytes);  // throws FileError
  void Commit();                                                             // throws FileError

 private:
  std::vector<std::unique_ptr<vpc::AtomicFile>> files_;
};

// One file: Stage and Commit at once.
void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace interchange
