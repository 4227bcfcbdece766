// SPDX-License-Identifier: MIT
#include "tests/support/run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#include "kit/font.h"

#ifndef SCROLLKIT_BUILD_DIR
#error "SCROLLKIT_BUILD_DIR must name the build folder"
#endif

namespace sktest {

// Runs programs of the build as child processes and reads back the files they leave. RunScrollkit
// and RunProgram both go through Spawn, which waits for the child and then collects its output
// from a TempDir. FrameFile and ReadFile name the dump files that ReadSnapshot cuts into mode,
// video, dac and text. ReadBytes, WriteBytes and ReadSnapshot throw std::runtime_error on failure.
fs::path BuildDir() {
  return fs::path(SCROLLKIT_BUILD_DIR);
}

namespace {

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// Output goes to files, not pipes, so a child that prints a lot cannot block on a full pipe while
// the parent sits in waitpid.
RunResult Spawn(const std::string& executable, const std::vector<std::string>& args,
                const fs::path& cwd) {
  // The program's output goes to files of a folder of this run's own.
  const TempDir scratch;
  const fs::path out_file = scratch / "stdout";
  const fs::path err_file = scratch / "stderr";
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The child reports its own failures as exit codes, 126 for the folder and 127 for execv. It
    // leaves by _exit so that the stdio buffers and exit handlers copied from the parent do not
    // run twice.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    const int null_in = open("/dev/null", O_RDONLY);
    const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null_in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    execv(executable.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  RunResult result;
  // Death by a signal is reported the way a shell does: signal 11 becomes 139.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const int out = open(out_file.c_str(), O_RDONLY);
  const int err = open(err_file.c_str(), O_RDONLY);
  result.out = ReadAll(out);
  result.err = ReadAll(err);
  close(out);
  close(err);
  return result;
}

}  // namespace

RunResult RunScrollkit(const std::vector<std::string>& args, const fs::path& cwd) {
  return Spawn((BuildDir() / "scrollkit").string(), args, cwd);
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const fs::path& cwd) {
  return Spawn((BuildDir() / program).string(), args, cwd);
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "sktest-XXXXXX").string();
  // mkdtemp replaces the X's inside the string itself, so afterwards it holds the real folder
  // name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The overload with an error code does not throw on a failed removal, which matters in a
  // destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string Snapshot::TextRow(int row) const {
  std::string line;
  for (int column = 0; column < 80; ++column) {
    // A cell takes two bytes with the character first, so row 1, column 2 is read from (80 + 2) *
    // 2 = 164.
    line.push_back(static_cast<char>(text[static_cast<std::size_t>((row * 80 + column) * 2)]));
  }
  return line;
}

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

Snapshot ReadSnapshot(const fs::path& file) {
  const std::vector<std::uint8_t> bytes = ReadBytes(file);
  // 1 + 65536 + 768 + 4000 = 70305. The exact size is checked first because the fixed offsets
  // below rely on it.
  if (bytes.size() != 70305) throw std::runtime_error("bad snapshot size: " + file.string());
  Snapshot snapshot;
  snapshot.mode = bytes[0];
  snapshot.video.assign(bytes.begin() + 1, bytes.begin() + 65537);
  snapshot.dac.assign(bytes.begin() + 65537, bytes.begin() + 66305);
  snapshot.text.assign(bytes.begin() + 66305, bytes.end());
  return snapshot;
}

namespace {
fs::path Numbered(const fs::path& dump, const char* kind, int n) {
  char name[32];
  // "frame" and 7 give "frame-000007.vga".
  std::snprintf(name, sizeof name, "%s-%06d.vga", kind, n);
  return dump / name;
}
}  // namespace

fs::path FrameFile(const fs::path& dump, int n) {
  return Numbered(dump, "frame", n);
}
fs::path ReadFile(const fs::path& dump, int n) {
  return Numbered(dump, "read", n);
}

std::vector<std::string> ReadEvents(const fs::path& dump) {
  // A log that cannot be opened gives an empty list, not an exception.
  std::ifstream in(dump / "events.log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void CopyDataFile(const std::string& name, const fs::path& dir) {
  fs::copy_file(BuildDir() / name, dir / name, fs::copy_options::overwrite_existing);
}

std::vector<std::uint8_t> FontFileBytes(const std::vector<GlyphRecord>& records) {
  std::vector<std::uint8_t> bytes(std::begin(FontSignature), std::end(FontSignature));
  for (const GlyphRecord& record : records) {
    bytes.push_back(record.code);
    bytes.push_back(record.width);
    bytes.push_back(record.height);
    bytes.insert(bytes.end(), record.pixels.begin(), record.pixels.end());
  }
  return bytes;
}

GlyphRecord NumberedGlyph(std::uint8_t code, std::uint8_t width, std::uint8_t height,
                          std::uint8_t base) {
  GlyphRecord record{code, width, height, {}};
  for (int i = 0; i < width * height; ++i) {
    // Pixels are numbered row by row: with base 10 and width 4, row 1, column 2 gets 16. Values
    // past 255 wrap to 0.
    record.pixels.push_back(static_cast<std::uint8_t>(base + i));
  }
  return record;
}

}  // namespace sktest
