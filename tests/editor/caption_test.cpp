// The window caption shows what the 320 x 200 screen does not: font file,
// code and character, colour, zoom and a mark for unsaved changes. Runs the
// window host on a private X server; skipped where Xvfb or xdotool is missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/editor/editor_run.h"

namespace edtest {
namespace {

bool Installed(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A child process that is stopped and reaped when the object goes.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const fs::path& cwd,
        const std::vector<std::string>& env, int stdout_fd = -1) {
    pid_ = fork();
    if (pid_ != 0) return;
    if (chdir(cwd.c_str()) != 0) _exit(126);
    for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
    if (stdout_fd >= 0) dup2(stdout_fd, 1);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The exit code, or -1 when it has not ended within the timeout.
  int WaitForExit(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

std::string Output(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  pclose(pipe);
  return text;
}

class EditorCaption : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Installed("Xvfb") || !Installed("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Xvfb picks a free display and writes its number to the pipe.
    server_ = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                 "800x600x24", "-nolisten", "tcp"},
        fs::current_path(), std::vector<std::string>{});
    close(fds[1]);
    char number[16] = {};
    const ssize_t n = read(fds[0], number, sizeof number - 1);
    close(fds[0]);
    ASSERT_GT(n, 0) << "Xvfb did not start";
    display_ = ":" + std::string(number, static_cast<std::size_t>(n - 1));
  }

  std::string X(const std::string& command) const {
    return "DISPLAY=" + display_ + " xdotool " + command + " 2>/dev/null";
  }

  // Waits until the editor's window has the wanted title.
  std::string WaitForTitle(const std::string& wanted) const {
    std::string title;
    for (int attempt = 0; attempt < 250; ++attempt) {
      title = Output(X("search --name '^glyedit' getwindowname %@"));
      if (!title.empty() && title.back() == '\n') title.pop_back();
      if (title == wanted) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return title;
  }

  void Type(const std::string& keys) const {
    std::system(X("search --name '^glyedit' windowfocus --sync key --delay 30 " + keys).c_str());
  }

  std::string display_;
  std::unique_ptr<Child> server_;
};

TEST_F(EditorCaption, ShowsFileCodeColourZoomAndUnsavedMark) {
  const Workspace space(BaseFont());
  const int quiet = open("/dev/null", O_WRONLY);
  Child editor({(sktest::BuildDir() / "glyedit").string(), kFontName}, space.Work(),
               // The X and D-Bus client libraries keep a few blocks to the end;
               // sanitizer builds would report them as leaks of the editor.
               {"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"},
               quiet);
  close(quiet);
  // The help screen is text; the caption comes with the editing screen.
  ASSERT_EQ(WaitForTitle("glyedit"), "glyedit");
  Type("space");
  EXPECT_EQ(WaitForTitle("glyedit - MyFont.GLY - code 65 \"A\" - colour 1 - zoom 3"),
            "glyedit - MyFont.GLY - code 65 \"A\" - colour 1 - zoom 3");
  Type("F2 Insert Next minus");
  EXPECT_EQ(WaitForTitle("glyedit - MyFont.GLY * - code 66 \"B\" - colour 2 - zoom 2"),
            "glyedit - MyFont.GLY * - code 66 \"B\" - colour 2 - zoom 2");
  Type("alt+s");
  EXPECT_EQ(WaitForTitle("glyedit - MyFont.GLY - code 66 \"B\" - colour 2 - zoom 2"),
            "glyedit - MyFont.GLY - code 66 \"B\" - colour 2 - zoom 2");
  Type("Home F1");
  EXPECT_EQ(WaitForTitle("glyedit - MyFont.GLY - code 0 - colour 2 - zoom 2"),
            "glyedit - MyFont.GLY - code 0 - colour 2 - zoom 2");
  Type("Escape");
  EXPECT_EQ(editor.WaitForExit(std::chrono::seconds(10)), 0);
  EXPECT_EQ(space.FontBytes(), sktest::FontFileBytes(WithPixel(BaseFont(), 'A', 0, 2)));
}

}  // namespace
}  // namespace edtest
