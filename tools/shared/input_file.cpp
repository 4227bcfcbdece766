// SPDX-License-Identifier: MIT
#include "tools/shared/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/shared/failure.h"
#include "vpc/base/atomic_file.h"

namespace tools {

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

[[noreturn]] void Refuse(const char* verb, const std::string& path, const std::string& reason) {
  throw FileFailure(std::string("cannot ") + verb + " " + path + ": " + reason);
}

[[noreturn]] void NotRegular(const std::string& path, mode_t mode, const InputKind& kind) {
  const std::string what = "it is " + vpc::NonRegularKind(mode);
  Refuse(
      "read", path,
      *kind.regular_note == '\0' ? what + ", not a regular file" : what + "; " + kind.regular_note);
}

[[noreturn]] void TooLarge(const std::string& path, std::uint64_t size, const InputKind& kind) {
  std::string reason = std::to_string(size) + " bytes is more than " + kind.name +
                       " can usefully hold: at most " + std::to_string(kind.limit) + " bytes";
  if (*kind.limit_why != '\0') reason += std::string(" (") + kind.limit_why + ")";
  Refuse("read", path, reason);
}

}  // namespace

InputFile ReadInputFile(const std::string& path, const InputKind& kind) {
  // Looked at before it is opened: opening a FIFO would wait for a writer,
  // and opening a device can do things of its own.
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) Refuse("open", path, std::strerror(errno));
  if (!S_ISREG(status.st_mode)) NotRegular(path, status.st_mode, kind);
  // O_NONBLOCK: should the name have become a FIFO meanwhile, open does not wait.
  const Descriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) Refuse("open", path, std::strerror(errno));
  if (fstat(fd.get(), &status) != 0) Refuse("read", path, std::strerror(errno));
  if (!S_ISREG(status.st_mode)) NotRegular(path, status.st_mode, kind);
  InputFile file;
  file.file_size = static_cast<std::uint64_t>(status.st_size);
  if (kind.refuse_larger && file.file_size > kind.limit) TooLarge(path, file.file_size, kind);
  // One byte past the limit shows a file that grew (or misstates its size).
  const std::size_t wanted = kind.refuse_larger ? kind.limit + 1 : kind.limit;
  file.bytes.resize(std::min<std::uint64_t>(wanted, file.file_size + 1));
  std::size_t got = 0;
  while (got < wanted) {
    if (got == file.bytes.size()) file.bytes.resize(std::min(wanted, got * 2 + 4096));
    const ssize_t n = read(fd.get(), file.bytes.data() + got, file.bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Refuse("read", path, std::strerror(errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (kind.refuse_larger && got > kind.limit)
    TooLarge(path, std::max<std::uint64_t>(got, file.file_size), kind);
  file.bytes.resize(got);
  file.file_size = std::max<std::uint64_t>(file.file_size, got);
  return file;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path, const InputKind& kind) {
  return ReadInputFile(path, kind).bytes;
}

}  // namespace tools
