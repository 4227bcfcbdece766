// SPDX-License-Identifier: MIT
#include "tests/support/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/run.h"
#include "tests/support/wait.h"

namespace wintest {

namespace {

// Reads to the end of the stream and appends by length, so zero bytes survive; the pictures that
// ShootWindow fetches this way are binary.
std::string ReadPipe(FILE* pipe) {
  std::string text;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  return text;
}

// mkdtemp writes the chosen letters over the X's in place, so `pattern` itself holds the finished
// path afterwards.
fs::path FreshFolder(const std::string& stem) {
  std::string pattern = (fs::temp_directory_path() / (stem + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// Parses a binary PPM (P6, maxval 255); its header may hold # comments.
std::optional<Image> ParsePpm(const std::string& bytes) {
  std::size_t at = 0;
  // Skips white space and comments in any mix, then takes everything up to the next white space
  // and leaves `at` on it. At the end of the bytes it returns an empty string, which atoi turns
  // into 0, so a header cut short is refused below.
  const auto next_field = [&]() {
    for (;;) {
      while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
      if (at >= bytes.size() || bytes[at] != '#') break;
      while (at < bytes.size() && bytes[at] != '\n') ++at;
    }
    const std::size_t start = at;
    while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    return bytes.substr(start, at - start);
  };
  const std::string magic = next_field();
  Image image;
  image.width = std::atoi(next_field().c_str());
  image.height = std::atoi(next_field().c_str());
  const int maxval = std::atoi(next_field().c_str());
  // Exactly one byte is skipped, since a first pixel of value 10 or 32 would look like more white
  // space.
  ++at;  // the one white space before the pixels
  if (magic != "P6" || maxval != 255 || image.width <= 0 || image.height <= 0) return std::nullopt;
  const auto size =
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3;
  // For "P6\n2 1\n255\n" the pixels start at byte 11 and take 2 * 1 * 3 = 6, so at least 17 bytes
  // are needed; bytes beyond that are ignored.
  if (bytes.size() < at + size) return std::nullopt;
  image.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
  return image;
}

}  // namespace

// The shell parses `name`, so it must be a plain program name.
bool HaveProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::unique_ptr<XServer> XServer::Start(int width, int height, std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = "no pipe";
    return nullptr;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    const std::string fd = std::to_string(fds[1]);
    // -displayfd: the server picks a free display and writes its number.
    // -noreset: without it a start now and then fails to open the display.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0",
           screen.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must drop its copy of the write end: only then does read report end of file when
  // the server dies, instead of the loop waiting for its timeout.
  close(fds[1]);
  std::string number;
  // The 10 seconds apply to each byte, not to the whole number. The loop ends at the newline, at
  // end of file or at the timeout; "99\n" makes the display ":99".
  pollfd wait_for{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&wait_for, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    error = "Xvfb did not report a display";
    return nullptr;
  }
  return std::unique_ptr<XServer>(new XServer(pid, ":" + number));
}

XServer::~XServer() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

// The assignment reaches only the first command of a pipeline, so the one that talks to the
// display must come first. The exit status is dropped; a failed command shows only in its output.
std::string XServer::Run(const std::string& command) const {
  const std::string line = "DISPLAY=" + display_ + " " + command;
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string out = ReadPipe(pipe);
  pclose(pipe);
  return out;
}

// `program` is both the file to start in the build folder and the beginning of the window title
// that WaitForWindow looks for.
WindowedProgram::WindowedProgram(const XServer& server, const std::string& program,
                                 const fs::path& cwd, const std::vector<std::string>& extra_env,
                                 const std::vector<std::string>& args)
    : server_(server), name_(program) {
  home_ = FreshFolder("sktest-window-home");
  err_file_ = home_ / "stderr.txt";
  const std::string executable = (sktest::BuildDir() / program).string();
  pid_ = fork();
  if (pid_ == 0) {
    // A failed chdir or execv shows up in WaitForExit as exit code 126 or 127. _exit leaves
    // without running the exit handlers copied from the test process.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    const int null_in = open("/dev/null", O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    const int err = open(err_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null_in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Settings and caches go into the fresh folder, so runs share none through these paths and the
    // destructor removes them.
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
    // Applied last, so a test can override the settings above. "A=b=c" sets A to "b=c", "A=" sets
    // it empty, and "A" alone removes it.
    for (const std::string& assignment : extra_env) {
      const auto equals = assignment.find('=');
      const std::string name = assignment.substr(0, equals);
      if (equals == std::string::npos) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), assignment.substr(equals + 1).c_str(), 1);
      }
    }
    std::vector<char*> argv{const_cast<char*>(executable.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(executable.c_str(), argv.data());
    _exit(127);
  }
}

WindowedProgram::~WindowedProgram() {
  // A stored exit code means the process is already reaped and its pid may belong to another
  // process, so it must not be signalled.
  if (!exit_code_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  fs::remove_all(home_, ignored);
}

std::string WindowedProgram::WaitForWindow(std::chrono::seconds timeout) {
  // One search at a time, asked again until it finds the window: a single
  // "xdotool search --sync" ends with nothing when a window it walks past
  // is destroyed meanwhile (SDL makes and drops a helper window while it
  // starts), and it would keep waiting for a program that has ended.
  std::string id;
  sktest::WaitUntil(
      [&] {
        id = server_.Run("xdotool search --onlyvisible --name '^" + name_ +
                         "' 2>/dev/null | head -n 1");
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
        // Also stops once the program has ended; the id is then empty, as it is at the deadline.
        return !id.empty() || !Running();
      },
      timeout);
  return id;
}

std::optional<int> WindowedProgram::WaitForExit(std::chrono::milliseconds timeout) {
  // A process can be reaped only once, so the code is kept for later calls.
  if (exit_code_) return exit_code_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // A death by signal is reported as a shell does: SIGKILL, 9, gives 137.
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exit_code_;
    }
    // Checked after waitpid, so a timeout of 0 still asks once; Running depends on that.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool WindowedProgram::Running() {
  return !WaitForExit(std::chrono::milliseconds(0));
}

std::string WindowedProgram::ErrorOutput() const {
  std::ifstream in(err_file_);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// If the window is gone no picture arrives, and ParsePpm turns the empty output into nullopt.
std::optional<Image> ShootWindow(const XServer& server, const std::string& window) {
  return ParsePpm(server.Run("xwd -silent -id " + window + " | convert xwd:- ppm:-"));
}

bool ShowsSomething(const Image& image) {
  return std::any_of(image.rgb.begin(), image.rgb.end(), [](std::uint8_t v) { return v != 0; });
}

// Returns the last shot of the right size even if `wanted` never accepted it, and nothing if no
// shot had that size, so callers must test the result themselves.
std::optional<Image> ShootUntil(const XServer& server, const std::string& window, int width,
                                int height, const std::function<bool(const Image&)>& wanted,
                                std::chrono::milliseconds deadline) {
  std::optional<Image> last;
  sktest::WaitUntil(
      [&] {
        std::optional<Image> shot = ShootWindow(server, window);
        if (!shot || shot->width != width || shot->height != height) return false;
        last = std::move(shot);
        return wanted(*last);
      },
      deadline);
  return last;
}

bool WaitForPicture(const XServer& server, const std::string& window, int width, int height,
                    std::chrono::milliseconds deadline) {
  const std::optional<Image> shot =
      ShootUntil(server, window, width, height, ShowsSomething, deadline);
  // Tested again because at the deadline the last shot may still be all black.
  return shot && ShowsSomething(*shot);
}

bool ShowsNewPictures(const XServer& server, const std::string& window, int width, int height,
                      int count, std::chrono::milliseconds deadline) {
  std::optional<std::vector<std::uint8_t>> last;
  int new_pictures = 0;
  ShootUntil(
      server, window, width, height,
      [&](const Image& shot) {
        // The first shot is only the starting point. Each later one is compared with the shot just
        // before it, so A, A, B, A counts 2.
        if (last && shot.rgb != *last) ++new_pictures;
        last = shot.rgb;
        return new_pictures >= count;
      },
      deadline);
  return new_pictures >= count;
}

std::string WaitForSize(const XServer& server, const std::string& window, int width, int height,
                        std::chrono::milliseconds deadline) {
  // The newline ends the match, so a wanted 320x20 does not accept 320x200.
  const std::string wanted =
      "Geometry: " + std::to_string(width) + "x" + std::to_string(height) + "\n";
  std::string line;
  sktest::WaitUntil(
      [&] {
        const std::string geometry = server.Run("xdotool getwindowgeometry " + window);
        const std::size_t at = geometry.find("Geometry: ");
        // Keeps the latest geometry line without its newline, or the whole output if there is
        // none, so at the deadline the caller gets the size last seen.
        line =
            at == std::string::npos ? geometry : geometry.substr(at, geometry.find('\n', at) - at);
        return geometry.find(wanted) != std::string::npos;
      },
      deadline);
  return line;
}

}  // namespace wintest
