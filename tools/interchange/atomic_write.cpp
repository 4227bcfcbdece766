// SPDX-License-Identifier: MIT
#include "tools/interchange/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vpc/base/atomic_file.h"

namespace interchange {

// Loads input files into memory under a size cap and writes output files in two phases. A batch
// first stages its files, opening and filling them, and later commits them in the order they were
// staged. The single-file helper runs both phases on a batch of its own. Failures reach the caller
// as FileError.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::size_t limit) {
  // O_NONBLOCK: a FIFO named as input is refused below, never waited on.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw FileError("cannot open " + path + ": " + std::strerror(errno));
  // The reason string is built before close runs, so a strerror(errno) argument still describes
  // the call that failed.
  const auto fail = [&](const std::string& reason) {
    close(fd);
    throw FileError("cannot read " + path + ": " + reason);
  };
  struct stat info {};
  if (fstat(fd, &info) != 0) fail(std::strerror(errno));
  if (const std::string kind = vpc::NonRegularKind(info.st_mode); !kind.empty())
    fail("it is " + kind + ", not a regular file");
  // Refuses by the reported size before reading anything. The file can still grow after fstat, so
  // the loop checks the limit again on the bytes it has read.
  if (static_cast<std::uint64_t>(info.st_size) > limit)
    fail(std::to_string(info.st_size) + " bytes, more than the " + std::to_string(limit) +
         " this reads");
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[65536];
  for (;;) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(std::strerror(errno));
    if (n == 0) break;
    bytes.insert(bytes.end(), block, block + n);
    if (bytes.size() > limit) fail("more than " + std::to_string(limit) + " bytes");
  }
  close(fd);
  return bytes;
}

// Both are defined here because the header only forward-declares vpc::AtomicFile, and unique_ptr
// needs the complete type to delete it.
OutputBatch::OutputBatch() = default;
OutputBatch::~OutputBatch() = default;

void OutputBatch::Stage(const std::string& path, std::span<const std::uint8_t> bytes) {
  auto file = std::make_unique<vpc::AtomicFile>();
  std::string error;
  if (!file->Open(path, error)) throw FileError(error);
  file->Write(bytes);  // a failed write is reported by Commit
  // Checked before the file joins files_, so one whose write has failed is not in the list that
  // Commit walks.
  if (file->write_error() != 0)
    throw FileError("cannot write " + path + ": " + std::strerror(file->write_error()));
  files_.push_back(std::move(file));
}

void OutputBatch::Commit() {
  for (auto& file : files_) {
    std::string error;
    if (!file->Commit(error)) throw FileError(error);
  }
  files_.clear();
}

void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  OutputBatch batch;
  batch.Stage(path, bytes);
  batch.Commit();
}

}  // namespace interchange
