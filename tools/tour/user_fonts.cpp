// SPDX-License-Identifier: MIT
#include "tools/tour/user_fonts.h"

#include <cstdlib>
#include <system_error>

#include "tools/shared/failure.h"
#include "tools/shared/input_file.h"
#include "vpc/base/atomic_file.h"

namespace tour {

namespace fs = std::filesystem;

namespace {

// A font or palette of the pack is a few kilobytes; no more is copied.
constexpr tools::InputKind kPackFile{"a font or palette file", std::size_t{1} << 20, true, ""};

// An empty HOME counts as unset, so no caller builds a path relative to the working directory from
// it.
std::optional<fs::path> Home() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return fs::path(home);
}

}  // namespace

std::optional<fs::path> UserFontsFolder(std::string& error) {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && fs::path(data_home).is_absolute()) {
    return fs::path(data_home) / "scrollkit" / "fonts";
  }
  if (const std::optional<fs::path> home = Home()) {
    return *home / ".local" / "share" / "scrollkit" / "fonts";
  }
  error = "no fonts folder: neither XDG_DATA_HOME nor HOME is set";
  return std::nullopt;
}

bool ProvideUserFont(const fs::path& data, const fs::path& folder, std::string_view name,
                     std::string& error) {
  std::error_code failed;
  fs::create_directories(folder, failed);
  if (failed) {
    error = "cannot make " + folder.string() + ": " + failed.message();
    return false;
  }
  for (const char* ending : {".GLY", ".PAL"}) {
    const std::string file = std::string(name) + ending;
    const fs::path target = folder / file;
    // symlink_status looks at the name itself, so even a dangling link counts as present and is
    // left alone. When the status cannot be read, the copy is attempted and reports its own error.
    if (fs::exists(fs::symlink_status(target, failed))) continue;
    try {
      // The source is read in full before the target is touched. A Failure thrown by the read ends
      // here as an error string, since callers expect false, not an exception.
      const std::vector<std::uint8_t> bytes =
          tools::ReadFileBytes((data / file).string(), kPackFile);
      if (!vpc::WriteFileAtomically(target, bytes, error)) return false;
    } catch (const tools::Failure& failure) {
      error = failure.what();
      return false;
    }
  }
  return true;
}

std::string ShortPath(const fs::path& path) {
  const std::optional<fs::path> home = Home();
  if (home) {
    // With HOME=/home/u, /home/u/a/b becomes a/b and is shown as ~/a/b, while /srv/x becomes
    // ../../srv/x, whose leading ".." marks it as outside, so it is returned unchanged.
    const fs::path inside = path.lexically_relative(*home);
    if (!inside.empty() && *inside.begin() != "..") return (fs::path("~") / inside).string();
  }
  return path.string();
}

}  // namespace tour
