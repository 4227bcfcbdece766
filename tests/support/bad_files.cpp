// SPDX-License-Identifier: MIT
#include "tests/support/bad_files.h"

#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace sktest {

// Sets up awkward things in a folder for tests and records what a folder holds. The makers of
// special files throw with the path when they fail, while FullDisk keeps its error and leaves the
// test to decide. A test can take RecordTree before and after a command and hand both records to
// TreeDifference, where an empty result means that nothing recorded has changed.
void MakeFifo(const fs::path& path) {
  if (mkfifo(path.c_str(), 0644) != 0) {
    throw std::runtime_error("mkfifo " + path.string() + ": " + std::strerror(errno));
  }
}

// Making a device node needs root on Linux; without it this throws.
void MakeDevice(const fs::path& path) {
  if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    throw std::runtime_error("mknod " + path.string() + ": " + std::strerror(errno));
  }
}

void MakeSocket(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  // The path must leave room for its closing zero, which the copy below takes along.
  if (fd < 0 || name.size() >= sizeof address.sun_path) {
    throw std::runtime_error("socket " + name);
  }
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  const int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // The socket file made by bind stays in the folder after the descriptor is closed.
  close(fd);
  if (bound != 0) throw std::runtime_error("bind " + name + ": " + std::strerror(errno));
}

// Does not throw when the mount fails: mounted_ stays unset and error_ says why.
FullDisk::FullDisk(const fs::path& folder) : folder_(folder) {
  fs::create_directories(folder_);
  if (mount("sktest", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") != 0) {
    error_ = std::string("cannot mount a small tmpfs (") + std::strerror(errno) +
             "); the full-disk cases need root";
    return;
  }
  mounted_ = true;
}

FullDisk::~FullDisk() {
  // Detaching works even while files on the mount are still open.
  if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
}

// Call it only when the mount succeeded, as it writes until the file system under the folder is
// full.
void FullDisk::Fill() {
  std::ofstream filler(folder_ / ".filler", std::ios::binary);
  const std::vector<char> block(4096, 'x');
  while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
  }
  // A failed stream ignores further output until its state is cleared.
  filler.clear();
  // The last few bytes of a block.
  for (int i = 0; i < 4096 && filler.put('x'); ++i) {
  }
}

TreeRecord RecordTree(const fs::path& folder) {
  TreeRecord record;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path& path = it->path();
    const std::string name = path.lexically_relative(folder).string();
    // Looks at a link itself, so a dangling one is recorded too.
    const fs::file_status status = fs::symlink_status(path);
    std::string value;
    switch (status.type()) {
      case fs::file_type::regular: {
        std::ifstream in(path, std::ios::binary);
        // The prefix keeps a file containing "folder" apart from a real folder.
        value = "file:" + std::string(std::istreambuf_iterator<char>(in), {});
        break;
      }
      case fs::file_type::directory:
        value = "folder";
        break;
      case fs::file_type::symlink:
        value = "link:" + fs::read_symlink(path).string();
        break;
      case fs::file_type::fifo:
        value = "fifo";
        break;
      case fs::file_type::character:
        value = "device";
        break;
      case fs::file_type::socket:
        value = "socket";
        break;
      default:
        value = "other";
    }
    record[name] = value;
  }
  return record;
}

// Gives a line per name: '-' for gone, '~' for changed kind or contents, '+' for new.
std::string TreeDifference(const TreeRecord& before, const TreeRecord& after) {
  std::string lines;
  for (const auto& [name, value] : before) {
    const auto found = after.find(name);
    if (found == after.end()) {
      lines += "- " + name + "\n";
    } else if (found->second != value) {
      lines += "~ " + name + "\n";
    }
  }
  for (const auto& [name, value] : after) {
    if (!before.contains(name)) lines += "+ " + name + "\n";
  }
  return lines;
}

}  // namespace sktest
