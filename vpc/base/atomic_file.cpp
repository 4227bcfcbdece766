// SPDX-License-Identifier: MIT
#include "vpc/base/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#if __has_include(<linux/fs.h>)
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include "vpc/base/signal_temporaries.h"

namespace vpc {

namespace {

// Replaces a file by filling a locked temporary in the same folder and renaming it over the
// target. Open resolves links, checks the target, picks the permission bits and makes the
// temporary; Write gathers bytes in a buffer that Flush empties; Commit flushes, sets the mode,
// syncs if asked and renames. Discard drops whatever is still pending and also serves the
// destructor. The flock on a temporary is what tells a live writer's file from a leftover, both
// for the sweeps and for MakeTemporary. CommitTogether adds folder locks around several commits.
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
  // FNV-1a over the last path component only. Two targets whose hashes agree share a prefix, so a
  // sweep for one also looks at the other's temporaries; the lock, not the name, then decides what
  // is stale.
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
  // The prefix is 2 + 8 + 1 = 11 characters, which puts its closing dot at index 10. The length is
  // tested first, so that index exists.
  return name.size() == 11 + kRandomPart.size() && name.starts_with(".~") && name[10] == '.';
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes `path` when it is a regular file that no writer holds locked. A
// writer keeps its temporary locked from its making until it is renamed into
// place, so a lock taken here is on a file nobody writes; the name is checked
// to be still that file, since a writer may have renamed it meanwhile.
void RemoveIfStale(const std::string& path) {
  // O_NONBLOCK keeps a FIFO of this name from hanging the open, and O_NOFOLLOW refuses a symbolic
  // link.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat held {};
  struct stat named {};
  // The second fstat runs under the lock: a link count of 0 means the file was removed between the
  // open and the lock. Comparing device and inode then shows whether the name still leads to the
  // locked file.
  if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      fstat(fd, &held) == 0 && held.st_nlink > 0 && lstat(path.c_str(), &named) == 0 &&
      SameFile(held, named)) {
    unlink(path.c_str());
  }
  close(fd);
}

template <typename Wanted>
void RemoveStaleMatching(const std::string& folder, Wanted wanted) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  // Names are copied out first, because a dirent may be overwritten by the next readdir and the
  // folder should not change while it is being read.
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
  // The limit ends a cycle of links; the path reached by then is returned.
  for (int depth = 0; depth < 40; ++depth) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    // Some file systems report a link size of 0, hence the spare room. readlink adds no
    // terminator, so the string is cut to the returned length.
    std::string link(static_cast<std::size_t>(info.st_size) + 256, '\0');
    const ssize_t length = readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return path;
    link.resize(static_cast<std::size_t>(length));
    // A relative link counts from the folder that holds it: /a/b pointing to c/d gives /a/c/d.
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
  // Between its making and its lock another writer's sweep may take a new
  // file for a stale one and remove it; the name is then made again.
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary = TemporaryPattern(target);
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return fd;
    struct stat held {};
    struct stat named {};
    // flock waits for a sweep that holds the file at this moment. If that sweep has unlinked it,
    // the name is gone or belongs to another inode, and this descriptor would write to a file that
    // can no longer be renamed.
    if (flock(fd, LOCK_EX) == 0 && fstat(fd, &held) == 0 && lstat(temporary.c_str(), &named) == 0 &&
        SameFile(held, named)) {
      RememberTemporary(temporary.c_str());
      return fd;
    }
    close(fd);
  }
  errno = EAGAIN;
  return -1;
}

bool IsWriteProtected(const std::string& path, const struct stat& info) {
  // The owner's write bit is tested on its own because access() grants root write access whatever
  // the mode says.
  if ((info.st_mode & S_IWUSR) == 0 || access(path.c_str(), W_OK) != 0) return true;
  bool locked = false;
#if defined(FS_IOC_GETFLAGS)
  // Opened only to ask for the inode flags. A file that cannot be opened for reading counts as not
  // protected, since the two tests above have already passed.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  int flags = 0;
  locked =
      ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
  close(fd);
#endif
  return locked;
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
  // Reopening drops a write that was never committed, so one object can serve several targets in
  // turn.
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
    // A read-only file stays, as the shell and the programs' own file layer
    // keep it: renaming over it would replace what its owner protected.
    if (IsWriteProtected(resolved, info)) return fail("it is read-only");
    // The rename installs a new inode, so the old file's permission bits are kept here for Commit
    // to apply.
    mode_ = info.st_mode & 07777;
  } else if (errno != ENOENT) {
    return fail(std::strerror(errno));
  } else {
    // umask can only be read by setting it, so it is put back at once. A mask of 022 gives a new
    // file mode 0644.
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
  // The members are set only after every check has passed, so a failed Open leaves the object
  // closed.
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
  // With 60000 bytes held and 10000 arriving, the sum passes 65536: the 60000 are written out and
  // the 10000 then buffered.
  if (buffer_.size() + bytes.size() > kBufferBytes && !Flush()) return false;
  // The buffer is empty whenever this branch is taken, since anything held plus a block this large
  // would have been flushed above. The assign therefore overwrites nothing.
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
    // write may take only part of the bytes, so the loop goes on from done. A result of 0 sets no
    // errno and is recorded as a full disk.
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
  // mkostemp creates the file with mode 0600, so the real mode must be set before the rename. It
  // follows the last write because writing can clear set-user-ID bits. The fsync comes before the
  // rename so that the target's name does not reach the disk ahead of its content.
  if (Flush() && fchmod(fd_, mode_) == 0 && (!synced || fsync(fd_) == 0)) {
    // Renamed while still locked: no other writer's sweep takes the
    // temporary for a stale one before it is in place.
    const bool renamed = rename(temporary_.c_str(), target_.c_str()) == 0;
    // Saved because close may overwrite errno before the rename's failure is reported.
    const int rename_error = errno;
    const int fd = fd_;
    // Cleared before the close, so that Discard cannot close the same descriptor number again. The
    // close also releases the lock.
    fd_ = -1;
    const bool closed = close(fd) == 0;
    if (!renamed) errno = rename_error;
    if (renamed) {
      ForgetTemporary(temporary_.c_str());
      // The temporary name no longer exists after the rename; emptying it leaves Discard nothing
      // to unlink.
      temporary_.clear();
      if (!closed) {
        Fail(errno);
        error = "cannot write " + shown_ + ": " + std::strerror(errno_);
        return false;
      }
      if (synced) {
        // The rename is an entry in the folder, so the folder needs its own fsync to outlast a
        // power cut. This is best effort: a failure here does not fail the commit.
        const int folder = open(target_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
          fsync(folder);
          close(folder);
        }
      }
      return true;
    }
  }
  // After a failed Flush errno_ already holds the reason and Fail keeps it; for fchmod, fsync or
  // rename the reason is recorded here.
  Fail(errno);
  error = "cannot write " + shown_ + ": " + std::strerror(errno_);
  Discard();
  return false;
}

void AtomicFile::Discard() {
  // Descriptor and name are tested separately, because a failed rename arrives with the descriptor
  // closed but the temporary still there. After a successful commit both tests fail and nothing is
  // removed. errno_ is kept for write_error().
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    ForgetTemporary(temporary_.c_str());
  }
  temporary_.clear();
  buffer_.clear();
}

namespace {

// A folder held with flock while a set of files is renamed into it.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    // If the folder cannot be opened, no lock is held and the commits still run. A wait broken by
    // a signal is taken up again.
    if (fd_ >= 0) {
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

}  // namespace

bool CommitTogether(std::span<AtomicFile* const> files, std::string& error, Durability durability) {
  // Locked in one order, so that two sets sharing folders never wait on each other.
  std::vector<std::string> folders;
  for (const AtomicFile* file : files) folders.push_back(DirectoryOf(file->target().string()));
  std::sort(folders.begin(), folders.end());
  // Duplicates must go: flock belongs to each open of the folder, so a second FolderLock on the
  // same one would wait for ever on the first.
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  std::vector<std::unique_ptr<FolderLock>> locks;
  for (const std::string& folder : folders) locks.push_back(std::make_unique<FolderLock>(folder));
  std::size_t done = 0;
  for (AtomicFile* file : files) {
    if (!file->Commit(error, durability)) {
      if (done > 0) error += " (" + std::to_string(done) + " of the other files were put in place)";
      // Files already renamed hold no temporary, so Discard leaves them in place and drops only
      // the pending ones.
      for (AtomicFile* rest : files) rest->Discard();
      return false;
    }
    ++done;
  }
  return true;
}

bool WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         std::string& error, Durability durability) {
  AtomicFile file;
  if (!file.Open(target, error)) return false;
  file.Write(bytes);  // a failed write is reported by Commit
  return file.Commit(error, durability);
}

}  // namespace vpc
