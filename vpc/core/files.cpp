// SPDX-License-Identifier: MIT
// DOS files on the host's file system. Every failure ends the program through
// the run-time error stop with the DOS error number. Only regular files are
// opened or replaced: a folder, device, FIFO or socket (also behind a link)
// gets error 5, and opening never blocks. A file made by CreateFile is
// written under a short temporary name beside its target and put in place
// only when it is closed, so a failed save never damages the old file; the
// next save of the same file removes what a killed save left behind.
//
// Reads go through a buffer per handle, so a loader that reads a record in
// pieces costs one system call per buffer, not per piece. What each read
// returns, and which call reports an error, are as without the buffer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vpc/base/atomic_file.h"
#include "vpc/base/exit_status.h"
#include "vpc/base/signal_temporaries.h"
#include "vpc/core/file_fault.h"
#include "vpc/core/machine.h"
#include "vpc/pc.h"

namespace vpc {

namespace {

using exit_status::kAccessDenied;
using exit_status::kDiskReadError;
using exit_status::kDiskWriteError;
using exit_status::kFileNotFound;
using exit_status::kFileNotOpen;
using exit_status::kNoHandleLeft;
using exit_status::kPathNotFound;
// DOS leaves a program 20 handles, five of them taken by the standard devices.
constexpr std::size_t kHandles = 15;
constexpr std::size_t kReadBufferBytes = 64 * 1024;

struct OpenFileEntry {
  int fd = -1;
  bool writing = false;
  // Bytes read ahead from the file: buffer[next..end) come next.
  std::vector<std::uint8_t> buffer;
  std::size_t next = 0;
  std::size_t end = 0;
  off_t position = 0;  // where the next read() starts: the program's once the buffer is used
  std::string target;  // the file a written file replaces when it is closed
  std::string temporary;
  mode_t mode = 0;
  bool existed = false;
  uid_t owner = 0;
  gid_t group = 0;
};

std::array<OpenFileEntry, kHandles> Handles;

std::optional<FileFault> Fault;
std::array<unsigned, 7> CallCounts{};

void CheckFault(FileOp op, pc::Where where) {
  const auto index = static_cast<std::size_t>(op);
  ++CallCounts[index];
  if (Fault && Fault->op == op && Fault->nth == CallCounts[index]) pc::RunError(Fault->code, where);
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The DOS error for a failed open or create of `path`.
int OpenErrorFor(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
      return IsDirectory(DirectoryOf(path)) ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kNoHandleLeft;
    case ENOSPC:
    case EDQUOT:
      return kDiskWriteError;
    default:
      return kAccessDenied;
  }
}

std::size_t FreeHandle() {
  for (std::size_t i = 0; i < kHandles; ++i) {
    if (Handles[i].fd < 0) return i;
  }
  return kHandles;
}

OpenFileEntry& EntryOf(const pc::File& file, pc::Where where) {
  if (file.handle < 0 || static_cast<std::size_t>(file.handle) >= kHandles ||
      Handles[static_cast<std::size_t>(file.handle)].fd < 0) {
    pc::RunError(kFileNotOpen, where);
  }
  return Handles[static_cast<std::size_t>(file.handle)];
}

void Discard(OpenFileEntry& entry) {
  if (entry.fd >= 0) close(entry.fd);
  if (entry.writing) {
    unlink(entry.temporary.c_str());
    vpc::ForgetTemporary(entry.temporary.c_str());
  }
  entry = OpenFileEntry{};
}

// Puts a written file in place of its target. Returns 0 or the DOS error.
int Commit(OpenFileEntry& entry) {
  if (fsync(entry.fd) != 0) return kDiskWriteError;
  fchmod(entry.fd, entry.mode);
  if (entry.existed && fchown(entry.fd, entry.owner, entry.group) != 0) {
    // Keeping the owner needs privileges; the file then belongs to the user.
  }
  const int fd = entry.fd;
  entry.fd = -1;
  if (close(fd) != 0) return kDiskWriteError;
  if (rename(entry.temporary.c_str(), entry.target.c_str()) != 0) {
    return errno == ENOSPC ? kDiskWriteError : kAccessDenied;
  }
  vpc::ForgetTemporary(entry.temporary.c_str());
  const int folder = open(DirectoryOf(entry.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  entry.writing = false;
  return 0;
}

std::string HintForMissing;  // from the runner; empty: worked out here

std::string ProgramName() {
  const std::string path(pc::ParamStr(0));
  const auto slash = path.find_last_of('/');
  return path.empty() ? "scrollkit" : slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder a name is looked up in, for messages.
std::string FolderOf(const std::string& name) {
  std::string folder = DirectoryOf(name);
  if (folder.starts_with('/')) return folder;
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr) return "the current folder (which no longer exists)";
  return folder == "." ? std::string(here) : std::string(here) + "/" + folder;
}

std::string BaseOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where a data file that is not here can be found: the runner knows the
// pack; a program started by hand looks beside its own executable.
std::string WhereToFind(const std::string& name) {
  if (!HintForMissing.empty()) return HintForMissing;
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string program = ProgramName();
  if (length > 0) {
    self[length] = '\0';
    const std::string beside = DirectoryOf(self);
    struct stat info {};
    if (beside != FolderOf(name) && stat((beside + "/" + BaseOf(name)).c_str(), &info) == 0) {
      return "it is in " + beside + " beside the program: run the program there (cd " + beside +
             " && ./" + program + "), or use 'scrollkit run " + program + "'";
    }
  }
  return "run the program in the folder that holds its data files (the build folder, or the "
         "installed share/scrollkit), or use 'scrollkit run " +
         program + "' or 'scrollkit play', which find them";
}

// One line on standard error beside the program's own report line, which
// stays exactly as it is on standard output.
void Explain(const char* verb, const std::string& name, const std::string& reason,
             const std::string& hint = {}) {
  std::fprintf(stderr, "%s: cannot %s %s in %s: %s%s%s\n", ProgramName().c_str(), verb,
               BaseOf(name).c_str(), FolderOf(name).c_str(), reason.c_str(),
               hint.empty() ? "" : "; ", hint.c_str());
}

std::string ReasonOf(int error) {
  switch (error) {
    case ENOENT:
      return "there is no such file";
    case ENOTDIR:
      return "a part of its path is not a folder";
    default:
      return std::strerror(error);
  }
}

// Stops an open that failed with `error` (an errno), saying why.
[[noreturn]] void OpenFailed(int error, const std::string& path, pc::Where where) {
  const int code = OpenErrorFor(error, path);
  Explain("open", path, ReasonOf(error),
          code == kFileNotFound || code == kPathNotFound ? WhereToFind(path) : std::string());
  pc::RunError(code, where);
}

}  // namespace

void SetMissingFileHint(std::string hint) {
  HintForMissing = std::move(hint);
}

std::optional<FileFault> ParseFileFault(std::string_view text) {
  static constexpr std::array<std::string_view, 7> kNames = {"open",  "create", "seek", "read",
                                                             "write", "eof",    "close"};
  const auto first = text.find(':');
  const auto second = text.find(':', first == std::string_view::npos ? first : first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return std::nullopt;
  FileFault fault{};
  bool named = false;
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (text.substr(0, first) == kNames[i]) {
      fault.op = static_cast<FileOp>(i);
      named = true;
    }
  }
  const std::string_view nth = text.substr(first + 1, second - first - 1);
  const std::string_view code = text.substr(second + 1);
  const auto nth_end = std::from_chars(nth.data(), nth.data() + nth.size(), fault.nth);
  const auto code_end = std::from_chars(code.data(), code.data() + code.size(), fault.code);
  if (!named || nth_end.ec != std::errc{} || nth_end.ptr != nth.data() + nth.size() ||
      code_end.ec != std::errc{} || code_end.ptr != code.data() + code.size() || fault.nth == 0 ||
      fault.code < 1 || fault.code > 255) {
    return std::nullopt;
  }
  return fault;
}

void SetFileFault(const FileFault& fault) {
  Fault = fault;
}

void AbandonOpenFiles() {
  for (OpenFileEntry& entry : Handles) {
    if (entry.fd >= 0) Discard(entry);
  }
}

}  // namespace vpc

namespace pc {

using vpc::FileOp;

void OpenFile(File& file, std::string_view name, Where where) {
  vpc::CheckFault(FileOp::kOpen, where);
  const std::string path(name);
  const std::size_t slot = vpc::FreeHandle();
  if (slot == vpc::kHandles) RunError(vpc::kNoHandleLeft, where);
  // Without O_NONBLOCK a FIFO would hold the open until a writer came.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) vpc::OpenFailed(errno, path, where);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    vpc::Explain("open", path,
                 "it is " + vpc::NonRegularKind(info.st_mode) + ", not a regular file");
    RunError(vpc::kAccessDenied, where);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  vpc::OpenFileEntry& entry = vpc::Handles[slot];
  entry = vpc::OpenFileEntry{};
  entry.fd = fd;
  entry.buffer.resize(vpc::kReadBufferBytes);
  file.handle = static_cast<int>(slot);
}

void CreateFile(File& file, std::string_view name, Where where) {
  vpc::CheckFault(FileOp::kCreate, where);
  const std::size_t slot = vpc::FreeHandle();
  if (slot == vpc::kHandles) RunError(vpc::kNoHandleLeft, where);
  vpc::OpenFileEntry entry;
  entry.target = vpc::ResolveLinks(std::string(name));
  const std::string folder = vpc::DirectoryOf(entry.target);
  struct stat info {};
  if (stat(entry.target.c_str(), &info) == 0) {
    // A device, FIFO or socket is never replaced by a regular file.
    if (!S_ISREG(info.st_mode)) {
      vpc::Explain("save", entry.target,
                   "it is " + vpc::NonRegularKind(info.st_mode) +
                       ", not a regular file; nothing "
                       "was written");
      RunError(vpc::kAccessDenied, where);
    }
    if (vpc::IsWriteProtected(entry.target, info)) {
      vpc::Explain("save", entry.target, "it is write-protected; nothing was written");
      RunError(vpc::kAccessDenied, where);
    }
    entry.existed = true;
    entry.mode = info.st_mode & 07777;
    entry.owner = info.st_uid;
    entry.group = info.st_gid;
  } else if (errno != ENOENT) {
    const int error = errno;
    vpc::Explain("save", entry.target, vpc::ReasonOf(error));
    RunError(vpc::OpenErrorFor(error, entry.target), where);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    entry.mode = 0666 & ~mask;
  }
  struct stat folder_info {};
  if (stat(folder.c_str(), &folder_info) != 0 || !S_ISDIR(folder_info.st_mode)) {
    vpc::Explain("save", entry.target, "the folder does not exist");
    RunError(vpc::kPathNotFound, where);
  }
  if (vpc::IsWriteProtected(folder, folder_info)) {
    vpc::Explain("save", entry.target, "the folder is write-protected; nothing was written");
    RunError(vpc::kAccessDenied, where);
  }
  std::string temporary;
  const int fd = vpc::MakeTemporary(entry.target, temporary);
  if (fd < 0) {
    const int error = errno;
    vpc::Explain("save", entry.target, vpc::ReasonOf(error) + "; nothing was written");
    RunError(vpc::OpenErrorFor(error, temporary), where);
  }
  entry.fd = fd;
  entry.writing = true;
  entry.temporary = temporary;
  vpc::Handles[slot] = std::move(entry);
  file.handle = static_cast<int>(slot);
}

void SeekFile(File& file, std::uint32_t position, Where where) {
  vpc::CheckFault(FileOp::kSeek, where);
  vpc::OpenFileEntry& entry = vpc::EntryOf(file, where);
  // Like DOS, a position past the end is allowed; the next read finds the end.
  if (lseek(entry.fd, static_cast<off_t>(position), SEEK_SET) < 0) {
    RunError(vpc::kDiskReadError, where);
  }
  entry.next = entry.end = 0;
  entry.position = static_cast<off_t>(position);
}

void ReadFile(File& file, std::span<std::uint8_t> bytes, Where where) {
  vpc::CheckFault(FileOp::kRead, where);
  vpc::OpenFileEntry& entry = vpc::EntryOf(file, where);
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (entry.next == entry.end) {
      // A read at least as big as the buffer goes straight to the caller.
      const bool direct = bytes.size() - done >= entry.buffer.size();
      std::uint8_t* into = direct ? bytes.data() + done : entry.buffer.data();
      const std::size_t size = direct ? bytes.size() - done : entry.buffer.size();
      const ssize_t n = read(entry.fd, into, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) RunError(vpc::kDiskReadError, where);
      entry.position += static_cast<off_t>(n);
      if (direct) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      entry.next = 0;
      entry.end = static_cast<std::size_t>(n);
    }
    const std::size_t take = std::min(bytes.size() - done, entry.end - entry.next);
    std::copy_n(entry.buffer.data() + entry.next, take, bytes.data() + done);
    entry.next += take;
    done += take;
  }
}

void WriteFile(File& file, std::span<const std::uint8_t> bytes, Where where) {
  vpc::CheckFault(FileOp::kWrite, where);
  const vpc::OpenFileEntry& entry = vpc::EntryOf(file, where);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(entry.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 && entry.writing) {
      vpc::Explain("save", entry.target,
                   (n < 0 ? vpc::ReasonOf(errno) : std::string("the disk is full")) +
                       "; the old file is kept");
    }
    if (n <= 0) RunError(vpc::kDiskWriteError, where);
    done += static_cast<std::size_t>(n);
  }
}

bool AtEndOfFile(File& file, Where where) {
  vpc::CheckFault(FileOp::kEof, where);
  const vpc::OpenFileEntry& entry = vpc::EntryOf(file, where);
  // Bytes read ahead are bytes the file still holds.
  if (entry.next < entry.end) return false;
  // A file being written is not read ahead; its position is the system's.
  const off_t position = entry.writing ? lseek(entry.fd, 0, SEEK_CUR) : entry.position;
  struct stat info {};
  if (position < 0 || fstat(entry.fd, &info) != 0) RunError(vpc::kDiskReadError, where);
  return position >= info.st_size;
}

void CloseFile(File& file, Where where) {
  vpc::CheckFault(FileOp::kClose, where);
  vpc::OpenFileEntry& entry = vpc::EntryOf(file, where);
  file.handle = -1;
  if (entry.writing) {
    if (const int error = vpc::Commit(entry); error != 0) {
      const int reason = errno;
      const std::string target = entry.target;
      vpc::Discard(entry);
      vpc::Explain("save", target, vpc::ReasonOf(reason) + "; the old file is kept");
      RunError(error, where);
    }
  } else {
    close(entry.fd);
  }
  entry = vpc::OpenFileEntry{};
}

}  // namespace pc
