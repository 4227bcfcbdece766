// SPDX-License-Identifier: MIT
#include "vpc/hosts/sdl/stats_log.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstring>

namespace vpc::sdl {

namespace {

// Large enough that a run of minutes writes only now and then.
constexpr std::size_t kBufferBytes = 1 << 20;

}  // namespace

// Discards a log that was never finished: Close leaves file_ null, so an existing file at path_ is
// untouched here.
StatsLog::~StatsLog() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  unlink(temporary_.c_str());
}

bool StatsLog::Open(const std::filesystem::path& path, std::string& error) {
  struct stat info {};
  // A path that does not exist yet passes, because stat fails; a device such as /dev/null is
  // refused, since the rename in Close would replace it.
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    error = "not a regular file";
    return false;
  }
  path_ = path;
  // Staying in the target's directory keeps the later rename within one directory: out/log.txt is
  // written as out/.log.txt.XXXXXX, with the X's filled in by mkstemp.
  std::string hidden = ".";
  hidden += path.filename().string();
  hidden += ".XXXXXX";
  std::string name = (path.parent_path() / hidden).string();
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // mkstemp gives access to the owner alone.
  fchmod(fd, 0644);
  temporary_ = name;
  file_ = fdopen(fd, "w");
  if (file_ == nullptr) {
    error = std::strerror(errno);
    close(fd);
    unlink(temporary_.c_str());
    return false;
  }
  std::setvbuf(file_, nullptr, _IOFBF, kBufferBytes);
  return true;
}

void StatsLog::OnRetrace(std::uint64_t retrace, const MachineState&) {
  // Kept for Presented, which is given no number; it stays 0 until the first retrace.
  last_retrace_ = retrace;
  Line("retrace", retrace);
}

void StatsLog::Presented() {
  Line("present", last_retrace_);
}

void StatsLog::Line(const char* what, std::uint64_t retrace) {
  // The host calls Presented even when no stats file was asked for.
  if (file_ == nullptr) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::fprintf(file_, "%s %" PRIu64 " %lld.%09ld\n", what, retrace,
               static_cast<long long>(now.tv_sec), now.tv_nsec);
}

bool StatsLog::Close(std::string& error) {
  if (file_ == nullptr) return true;
  // Line ignores fprintf's result; the stream's sticky error flag reports those failures here.
  const bool written = std::ferror(file_) == 0 && std::fflush(file_) == 0;
  // fclose may overwrite errno.
  const int saved = errno;
  const bool closed = std::fclose(file_) == 0;
  // Cleared even on failure, because fclose ends the stream either way.
  file_ = nullptr;
  if (!written || !closed) {
    error = std::strerror(written ? errno : saved);
    unlink(temporary_.c_str());
    return false;
  }
  if (rename(temporary_.c_str(), path_.c_str()) != 0) {
    error = std::strerror(errno);
    unlink(temporary_.c_str());
    return false;
  }
  return true;
}

}  // namespace vpc::sdl
