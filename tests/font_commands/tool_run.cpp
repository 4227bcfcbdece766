// SPDX-License-Identifier: MIT
#include "tests/font_commands/tool_run.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace fonttest {

namespace {

constexpr auto kDeadline = std::chrono::seconds(60);
constexpr uid_t kNobody = 65534;

// A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

ToolRun RunTool(const std::vector<std::string>& args, const fs::path& cwd,
                const ToolRunOptions& options) {
  const sktest::TempDir capture;  // beside the test's own folder, so its listing stays as it is
  const fs::path out_file = options.standard_output.value_or(capture / "out");
  const fs::path err_file = capture / "err";
  const std::string executable = (sktest::BuildDir() / "scrollkit").string();
  // Made before the fork: the tests fork from many threads at once, and a
  // child that allocates may find the allocator locked by a thread it lost.
  std::vector<char*> argv{const_cast<char*>(executable.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // The child leaves only through execv or _exit, so the parent's exit handlers and buffered
  // streams are not run a second time.
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(125);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The user changes last, because without root the groups could no longer be changed. The
    // capture files are already open, so the new user needs no rights to them.
    if (options.as_nobody &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
      _exit(125);
    // Changing folder after the opens keeps a relative output path tied to the caller's folder.
    if (chdir(cwd.c_str()) != 0) _exit(125);
    execv(executable.c_str(), argv.data());
    _exit(127);
  }
  ToolRun run;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Collects the killed child so that no zombie stays; `finished` is not set on this path.
      waitpid(pid, &status, 0);
      run.err = ReadText(err_file);
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.finished = true;
  // A death by signal becomes 128 plus its number, so signal 11 gives 139.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // A caller's file is not read back: the full device, for one, yields zeros without end.
  if (!options.standard_output) run.out = ReadText(out_file);
  run.err = ReadText(err_file);
  return run;
}

std::map<std::string, std::string> Listing(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    // Links are not followed, so a link is listed as a link, whatever it names.
    const fs::file_status status = entry.symlink_status();
    std::string what = std::to_string(static_cast<int>(status.type()));
    if (status.type() == fs::file_type::regular) {
      const std::uintmax_t size = entry.file_size();
      what += ' ';  // appended, not " " + string: GCC 12 -O3 reports a false overlap
      // Above 1 MiB only the size is kept, so a change that keeps the length goes unseen there.
      what += size <= (1u << 20) ? ReadText(entry.path()) : std::to_string(size);
    }
    entries[entry.path().lexically_relative(folder).string()] = what;
  }
  return entries;
}

bool MakeCharacterDevice(const fs::path& path, unsigned major, unsigned minor) {
  return mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0;
}

FullDisk::FullDisk(const fs::path& mount_point) : mount_point_(mount_point) {
  fs::create_directory(mount_point_);
  mounted_ = mount("tmpfs", mount_point_.c_str(), "tmpfs", 0, "size=256k") == 0;
}

FullDisk::~FullDisk() {
  // Detaching works even while a file on the disk is still open, when a plain unmount would fail
  // as busy.
  if (mounted_) umount2(mount_point_.c_str(), MNT_DETACH);
}

// Call only when mounted: the loop stops for lack of space, which on an ordinary folder means the
// real disk.
void FullDisk::Fill() {
  const int fd = open((mount_point_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot make the filler file");
  const std::vector<char> block(4096, 'x');
  // Large writes first, then single bytes for what is left of the last page.
  for (std::size_t size = block.size(); size > 0; size /= 2) {
    // Each size repeats until a write falls short, then halves from 4096 down to 1; when a single
    // byte fails, nothing is left.
    while (write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
    }
  }
  close(fd);
}

}  // namespace fonttest
