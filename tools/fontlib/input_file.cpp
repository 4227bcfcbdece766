// SPDX-License-Identifier: MIT
#include "tools/fontlib/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vpc/base/atomic_file.h"

namespace fontlib {

namespace {

// Closes the descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string NotRegular(const std::string& path, mode_t mode, const InputKind& kind) {
  return "cannot read " + path + ": it is " + vpc::NonRegularKind(mode) + "; " + kind.regular_note;
}

}  // namespace

std::optional<InputFile> ReadInputFile(const std::string& path, const InputKind& kind,
                                       std::string& error) {
  // Looked at before it is opened: opening a FIFO would wait for a writer,
  // and opening a device can do things of its own.
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    error = NotRegular(path, status.st_mode, kind);
    return std::nullopt;
  }
  // O_NONBLOCK: should the name have become a FIFO meanwhile, open does not wait.
  const Descriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    error = NotRegular(path, status.st_mode, kind);
    return std::nullopt;
  }
  InputFile file;
  file.file_size = static_cast<std::uint64_t>(status.st_size);
  const auto too_large = [&](std::uint64_t size) {
    error = "cannot read " + path + ": " + std::to_string(size) + " bytes is more than a " +
            kind.name + " can usefully hold: at most " + std::to_string(kind.limit) + " bytes (" +
            kind.limit_why + ")";
  };
  if (kind.refuse_larger && file.file_size > kind.limit) {
    too_large(file.file_size);
    return std::nullopt;
  }
  // One byte past the limit shows a file that grew (or misstates its size).
  const std::size_t wanted = kind.refuse_larger ? kind.limit + 1 : kind.limit;
  file.bytes.resize(std::min<std::uint64_t>(wanted, file.file_size + 1));
  std::size_t got = 0;
  while (got < wanted) {
    if (got == file.bytes.size()) file.bytes.resize(std::min(wanted, got * 2 + 4096));
    const ssize_t n = read(fd.get(), file.bytes.data() + got, file.bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + path + ": " + std::strerror(errno);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (kind.refuse_larger && got > kind.limit) {
    too_large(std::max<std::uint64_t>(got, file.file_size));
    return std::nullopt;
  }
  file.bytes.resize(got);
  file.file_size = std::max<std::uint64_t>(file.file_size, got);
  return file;
}

}  // namespace fontlib
