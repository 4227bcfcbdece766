// SPDX-License-Identifier: MIT
// Files a careless or hostile user points the tools at, all made inside the
// test's own folder: FIFOs, device nodes, sockets, folders, links to them,
// and a full disk (a small tmpfs mounted in the folder; the tests run as
// root). Plus a record of a folder's whole tree to show nothing changed.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace sktest {

namespace fs = std::filesystem;

void MakeFifo(const fs::path& path);
// A character device node with the numbers of /dev/null (1, 3).
void MakeDevice(const fs::path& path);
// A bound UNIX socket; it stays a socket after the test closes it.
void MakeSocket(const fs::path& path);

// A tmpfs mounted on `folder` (made if needed), filled to the last byte
// after `keep` files are placed. Unmounted again by the destructor.
class FullDisk {
 public:
  explicit FullDisk(const fs::path& folder);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // Empty when the disk is ready; otherwise why it could not be mounted.
  const std::string& error() const { return error_; }
  // Fills every free byte (call after putting the files a test needs).
  void Fill();

 private:
  fs::path folder_;
  bool mounted_ = false;
  std::string error_;
};

// Every entry under a folder (links not followed): its type and, for a
// regular file, its bytes; for a link, where it points.
using TreeRecord = std::map<std::string, std::string>;
TreeRecord RecordTree(const fs::path& folder);
// Lines "+ NAME", "- NAME", "~ NAME" for what differs, empty when nothing did.
std::string TreeDifference(const TreeRecord& before, const TreeRecord& after);

}  // namespace sktest
