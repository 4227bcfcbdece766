// SPDX-License-Identifier: MIT
#include "vpc/base/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vpc {

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
constexpr std::string_view kRandomPart = "XXXXXX";

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".~HHHHHHHH.": the part of a temporary name that names its target. The
// name stays 17 characters long however long the target's name is.
std::string TemporaryPrefix(const std::string& target) {
  std::uint32_t hash = 2166136261u;
  for (const char ch : BaseOf(target)) {
    hash ^= static_cast<std::uint8_t>(ch);
    hash *= 16777619u;
  }
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, ".~%08x.", static_cast<unsigned>(hash));
  return prefix;
}

bool IsTemporaryName(std::string_view name) {
  return name.size() == 11 + kRandomPart.size() && name.starts_with(".~") && name[10] == '.';
}

// Removes `path` when it is a regular file that no writer holds locked.
void RemoveIfStale(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
    unlink(path.c_str());
  }
  close(fd);
}

template <typename Wanted>
void RemoveStaleMatching(const std::string& folder, Wanted wanted) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (IsTemporaryName(name) && wanted(name)) stale.emplace_back(name);
  }
  closedir(dir);
  for (const std::string& name : stale) RemoveIfStale(folder + "/" + name);
}

}  // namespace

std::string ResolveLinks(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string link(static_cast<std::size_t>(info.st_size) + 256, '\0');
    const ssize_t length = readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return path;
    link.resize(static_cast<std::size_t>(length));
    path = link.starts_with('/') ? link : DirectoryOf(path) + "/" + link;
  }
  return path;
}

std::string NonRegularKind(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

std::string TemporaryPattern(const std::string& target) {
  return DirectoryOf(target) + "/" + TemporaryPrefix(target) + std::string(kRandomPart);
}

int MakeTemporary(const std::string& target, std::string& temporary) {
  RemoveStaleTemporaries(target);
  temporary = TemporaryPattern(target);
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd >= 0) flock(fd, LOCK_EX);
  return fd;
}

void RemoveStaleTemporaries(const std::string& target) {
  const std::string prefix = TemporaryPrefix(target);
  RemoveStaleMatching(DirectoryOf(target),
                      [&](std::string_view name) { return name.starts_with(prefix); });
}

void RemoveStaleTemporariesIn(const std::filesystem::path& folder) {
  RemoveStaleMatching(folder.string(), [](std::string_view) { return true; });
}

AtomicFile::~AtomicFile() {
  Discard();
}

bool AtomicFile::Open(const std::filesystem::path& target, std::string& error) {
  Discard();
  const std::string shown = target.string();
  const auto fail = [&](const std::string& reason) {
    error = "cannot write " + shown + ": " + reason;
    return false;
  };
  const std::string resolved = ResolveLinks(shown);
  struct stat info {};
  if (stat(resolved.c_str(), &info) == 0) {
    if (const std::string kind = NonRegularKind(info.st_mode); !kind.empty()) {
      return fail("it is " + kind + ", not a regular file");
    }
    mode_ = info.st_mode & 07777;
  } else if (errno != ENOENT) {
    return fail(std::strerror(errno));
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode_ = 0666 & ~mask;
  }
  const std::string folder = DirectoryOf(resolved);
  struct stat folder_info {};
  if (stat(folder.c_str(), &folder_info) != 0) {
    return fail(errno == ENOENT ? "the folder " + folder + " does not exist"
                                : "the folder " + folder + ": " + std::strerror(errno));
  }
  if (!S_ISDIR(folder_info.st_mode)) return fail(folder + " is not a folder");
  std::string temporary;
  const int fd = MakeTemporary(resolved, temporary);
  if (fd < 0) return fail(std::strerror(errno));
  fd_ = fd;
  shown_ = shown;
  target_ = resolved;
  temporary_ = temporary;
  errno_ = 0;
  buffer_.clear();
  buffer_.reserve(kBufferBytes);
  return true;
}

bool AtomicFile::Write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0 || errno_ != 0) return false;
  if (buffer_.size() + bytes.size() > kBufferBytes && !Flush()) return false;
  if (bytes.size() >= kBufferBytes) {
    buffer_.assign(bytes.begin(), bytes.end());
    return Flush();
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  return true;
}

bool AtomicFile::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(n < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return true;
}

bool AtomicFile::Fail(int error_number) {
  if (errno_ == 0) errno_ = error_number;
  return false;
}

bool AtomicFile::Commit(std::string& error, Durability durability) {
  if (fd_ < 0) {
    error = "cannot write " + shown_ + ": the file is not open";
    return false;
  }
  const bool synced = durability == Durability::kSynced;
  if (Flush() && fchmod(fd_, mode_) == 0 && (!synced || fsync(fd_) == 0)) {
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) == 0 && rename(temporary_.c_str(), target_.c_str()) == 0) {
      if (synced) {
        const int folder = open(target_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
          fsync(folder);
          close(folder);
        }
      }
      temporary_.clear();
      return true;
    }
  }
  Fail(errno);
  error = "cannot write " + shown_ + ": " + std::strerror(errno_);
  Discard();
  return false;
}

void AtomicFile::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  buffer_.clear();
}

bool WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         std::string& error, Durability durability) {
  AtomicFile file;
  if (!file.Open(target, error)) return false;
  file.Write(bytes);  // a failed write is reported by Commit
  return file.Commit(error, durability);
}

}  // namespace vpc
