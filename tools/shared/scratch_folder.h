// SPDX-License-Identifier: MIT
// A folder of its own in the system's temporary folder, gone with all it
// holds when the object goes: the tools' place for a copy of a font or a
// dump of pictures that must not touch the pack's files.
//
// The folder is locked (flock) while its owner lives. A process killed by
// SIGKILL cannot remove its folder; the next scratch folder of the same
// kind removes every one of the user's that no live owner holds.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace tools {

class ScratchFolder {
 public:
  // Makes TEMP/PREFIX-XXXXXX. When it cannot, path() is empty and error()
  // says why; nothing may be put in it then.
  explicit ScratchFolder(std::string_view prefix) {
    std::error_code failed;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(failed);
    if (failed) {
      error_ = "cannot find the temporary folder: " + failed.message();
      return;
    }
    std::string pattern = (temp / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
      error_ = "cannot make a scratch folder in " + temp.string() + ": " + std::strerror(errno);
      return;
    }
    path_ = pattern;
    lock_ = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_ >= 0) flock(lock_, LOCK_EX);
    RemoveAbandoned(temp, prefix);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    if (lock_ >= 0) close(lock_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool made() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  // Folders TEMP/PREFIX-XXXXXX of this user that no owner holds locked. A
  // folder younger than a minute is left: its owner may not have locked it
  // yet.
  void RemoveAbandoned(const std::filesystem::path& temp, std::string_view prefix) const {
    const std::string start = std::string(prefix) + "-";
    std::error_code failed;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& entry : std::filesystem::directory_iterator(temp, failed)) {
      const std::string name = entry.path().filename().string();
      if (name.size() != start.size() + 6 || !name.starts_with(start)) continue;
      if (entry.path() == path_) continue;
      struct stat info {};
      if (lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
          info.st_uid != geteuid()) {
        continue;
      }
      std::error_code no_time;
      const auto changed = std::filesystem::last_write_time(entry.path(), no_time);
      if (no_time || now - changed < std::chrono::minutes(1)) continue;
      const int fd = open(entry.path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) continue;
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
      }
      close(fd);
    }
  }

  std::filesystem::path path_;
  std::string error_;
  int lock_ = -1;
};

}  // namespace tools
