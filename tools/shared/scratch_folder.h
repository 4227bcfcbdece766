// SPDX-License-Identifier: MIT
// A folder of its own in the system's temporary folder, gone with all it
// holds when the object goes: the tools' place for a copy of a font or a
// dump of pictures that must not touch the pack's files.
#pragma once

#include <stdlib.h>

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
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool made() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path path_;
  std::string error_;
};

}  // namespace tools
