// SPDX-License-Identifier: MIT
#include "tests/export/dosbox_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "tests/support/run.h"
#include "tests/support/wait.h"

extern char** environ;

namespace sktest {

namespace fs = std::filesystem;

namespace {

// A ten-byte program for the batch file: exit code 0 when the video mode is
// 3 (80x25 colour text), 1 otherwise.
const std::vector<std::uint8_t> kModeCheck{0xB4, 0x0F, 0xCD, 0x10, 0x3C, 0x03, 0xB0, 0x00,
                                           0x74, 0x02, 0xB0, 0x01, 0xB4, 0x4C, 0xCD, 0x21};
// Waits for a key (the BIOS read), so that the capture runs before the
// program starts.
const std::vector<std::uint8_t> kKeyWait{0xB4, 0x00, 0xCD, 0x16, 0xB4, 0x4C, 0xCD, 0x21};

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string word;
  in >> word;
  return word;
}

std::vector<fs::path> Videos(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".avi") found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::uintmax_t VideoBytes(const fs::path& folder) {
  std::uintmax_t bytes = 0;
  std::error_code error;
  for (const fs::path& video : Videos(folder)) bytes += fs::file_size(video, error);
  return bytes;
}

}  // namespace

DosboxResult RunInDosbox(const wintest::XServer& server, const fs::path& program,
                         const fs::path& dir, int cycles, int frames) {
  const fs::path drive = dir / "c";
  const fs::path captures = dir / "captures";
  const fs::path home = dir / "home";
  for (const fs::path& folder : {drive, captures, home}) fs::create_directories(folder);
  const std::string name = "PROG" + program.extension().string();
  fs::copy_file(program, drive / name, fs::copy_options::overwrite_existing);
  WriteBytes(drive / "MODE.COM", kModeCheck);
  WriteBytes(drive / "KEYWAIT.COM", kKeyWait);
  // A mapper file replaces every binding: F9 records, Space is the key.
  WriteText(dir / "mapper.txt", "hand_video \"key 290\"\nkey_space \"key 32\"\n");
  WriteText(dir / "dosbox.conf",
            "[sdl]\nmapperfile=" + (dir / "mapper.txt").string() +
                "\nusescancodes=false\n[dosbox]\ncaptures=" + captures.string() +
                "\n[render]\nframeskip=0\n[cpu]\ncore=normal\ncycles=fixed " +
                std::to_string(cycles) + "\n[autoexec]\nmount c " + drive.string() +
                "\nc:\nKEYWAIT.COM\n" + name +
                "\nif errorlevel 1 echo FAILED > PROG.TXT\n"
                "if not errorlevel 1 echo OK > PROG.TXT\n"
                "MODE.COM\n"
                "if errorlevel 1 echo OTHER > MODE.TXT\n"
                "if not errorlevel 1 echo TEXT > MODE.TXT\n"
                "exit\n");
  const std::string display = "DISPLAY=" + server.display();
  const std::string home_variable = "HOME=" + home.string();
  std::vector<std::string> variables{display, home_variable, "SDL_AUDIODRIVER=dummy"};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    if (!variable.starts_with("DISPLAY=") && !variable.starts_with("HOME=") &&
        !variable.starts_with("SDL_")) {
      variables.push_back(variable);
    }
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  const std::string config = (dir / "dosbox.conf").string();
  const std::string log = (dir / "dosbox.log").string();
  std::vector<std::string> args{"dosbox", "-conf", config};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  DosboxResult result;
  const int spawned = posix_spawnp(&pid, "dosbox", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    result.log = "dosbox could not be started";
    return result;
  }
  int status = 0;
  bool exited = false;
  const auto gone = [&] {
    if (!exited && waitpid(pid, &status, WNOHANG) == pid) exited = true;
    return exited;
  };
  // DOSBox makes its window again when it sets the size, so the window
  // is looked up before every key (the newest of the process's windows).
  const auto key = [&](const std::string& key_name) {
    std::istringstream found(
        server.Run("xdotool search --pid " + std::to_string(pid) + " 2>/dev/null"));
    std::string window;
    for (std::string line; found >> line;) window = line;
    if (window.empty()) return false;
    server.Run("xdotool key --window " + window + " " + key_name + " 2>/dev/null");
    return true;
  };
  const auto capturing = [&] { return !Videos(captures).empty(); };
  // The capture key is pressed again until the capture has begun: a key
  // pressed before DOSBox reads its keys is lost.
  WaitUntil([&] {
    if (capturing() || gone()) return true;
    if (!key("F9")) return false;
    return WaitUntil([&] { return capturing() || gone(); }, std::chrono::milliseconds(3000));
  });
  result.started = capturing() && !gone();
  if (!result.started) {
    result.log += "no capture began";
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      result.log += " " + entry.path().filename().string();
    result.log += gone() ? " (DOSBox ended)\n" : "\n";
  }
  // About 2,600 bytes a frame: the sound DOSBox records beside the picture.
  const std::uintmax_t enough = static_cast<std::uintmax_t>(frames) * 2600;
  if (result.started) {
    key("space");  // KEYWAIT.COM takes it: the program starts
    WaitUntil([&] { return VideoBytes(captures) >= enough || gone(); },
              std::chrono::milliseconds(120'000));
  }
  // The key that ends the program, again until DOSBox is gone: a key can be
  // lost while DOSBox is busy.
  result.ended = result.started && WaitUntil([&] {
                   if (gone()) return true;
                   key("space");
                   return WaitUntil(gone, std::chrono::milliseconds(3000));
                 });
  if (!result.started) result.ended = WaitUntil(gone, std::chrono::milliseconds(1000));
  if (!result.ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  result.program_end = ReadText(drive / "PROG.TXT");
  result.mode_after = ReadText(drive / "MODE.TXT");
  result.videos = Videos(captures);
  std::ifstream in(log);
  result.log.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return result;
}

}  // namespace sktest
