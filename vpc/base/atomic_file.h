// SPDX-License-Identifier: MIT
// Files that appear whole or not at all. The new content is written under a
// short temporary name beside the target (".~HHHHHHHH.XXXXXX", HHHHHHHH a
// hash of the target's name) and renamed over the target only when every
// byte is written, so a full disk, a failed write or a kill leaves the old
// file as it was. A target that exists and is not a regular file (a folder,
// a device, a FIFO, a socket, also behind a symbolic link) is never opened.
//
// A temporary file is locked from its making until it is renamed into place;
// one that is not locked is left over from a killed writer and is removed by
// the next write of the same target. A target its user may not write (a
// read-only file) is refused, as the programs' own file layer refuses it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace vpc {

// kSynced: the bytes are on the disk before the rename (fonts, pictures);
// kUnsynced: only the rename is atomic (the many snapshots of a dump).
enum class Durability { kSynced, kUnsynced };

// Writes `bytes` as the whole new content of `target`. On failure returns
// false, sets `error` to "cannot write TARGET: REASON" and leaves the target
// as it was.
bool WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         std::string& error, Durability durability = Durability::kSynced);

// The same, streamed: Open, Write as often as needed, Commit. Destroying an
// AtomicFile that was not committed discards what was written.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // False and "cannot write TARGET: REASON" when the target cannot be written.
  bool Open(const std::filesystem::path& target, std::string& error);
  // False once a write failed; Commit then gives the reason.
  bool Write(std::span<const std::uint8_t> bytes);
  // Puts the file in place. False and the reason when it cannot (the target
  // is then as it was).
  bool Commit(std::string& error, Durability durability = Durability::kSynced);
  void Discard();

  bool is_open() const { return fd_ >= 0; }
  // The errno of the first failed write, 0 while every write went well.
  int write_error() const { return errno_; }
  const std::filesystem::path& target() const { return target_; }

 private:
  bool Flush();
  bool Fail(int error_number);

  int fd_ = -1;
  std::string shown_;             // the target as it was named
  std::filesystem::path target_;  // links resolved
  std::filesystem::path temporary_;
  std::vector<std::uint8_t> buffer_;
  int errno_ = 0;  // the first failure of a write
  mode_t mode_ = 0;
};

// Puts several files in place as one: each must be written in full first,
// then all are renamed while every folder they land in is locked (flock on
// the folder), so two such commits of the same files never interleave and
// never leave a mixed set. Writers of single files take no such lock; the
// set is whole against other sets, not against them. A rename that fails
// after others went through leaves those in place and says so.
bool CommitTogether(std::span<AtomicFile* const> files, std::string& error,
                    Durability durability = Durability::kSynced);

// ---- Pieces shared with the DOS file layer ---------------------------------

// A file its user may not write, like DOS's read-only attribute: no owner
// write bit, no write access, or an immutable or append-only file.
bool IsWriteProtected(const std::string& path, const struct stat& info);

// Follows symbolic links to the file a write must replace.
std::string ResolveLinks(std::string path);
// "a folder", "a FIFO", "a device", "a socket" for a file that is not
// regular; empty for a regular file.
std::string NonRegularKind(mode_t mode);
// The mkstemp pattern of a temporary file for `target`, beside it.
std::string TemporaryPattern(const std::string& target);
// Makes a locked temporary file for `target`; -1 and errno when it cannot.
// Stale temporary files of the same target are removed first.
int MakeTemporary(const std::string& target, std::string& temporary);
// Removes temporary files of `target` that no live writer holds.
void RemoveStaleTemporaries(const std::string& target);
// The same for every temporary file in `folder`, whatever its target.
void RemoveStaleTemporariesIn(const std::filesystem::path& folder);

}  // namespace vpc
