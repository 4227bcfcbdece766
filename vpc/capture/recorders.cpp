// SPDX-License-Identifier: MIT
#include "vpc/capture/recorders.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "vpc/base/atomic_file.h"
#include "vpc/base/exit_status.h"
#include "vpc/capture/gif_recorder.h"
#include "vpc/capture/picture.h"
#include "vpc/capture/video_recorder.h"
#include "vpc/core/machine.h"

namespace vpc {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "scrollkit: %s\n", what.c_str());
  std::fflush(stdout);
  std::_Exit(exit_status::kSoftware);
}

// The names a dump writes; a reused folder loses those of an earlier run.
bool IsDumpName(const std::string& name) {
  if (name == "final.vga" || name == "events.log") return true;
  for (const std::string_view kind : {"frame-", "read-"}) {
    if (name.size() == kind.size() + 10 && name.starts_with(kind) && name.ends_with(".vga") &&
        std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kind.size()), name.end() - 4,
                    [](char ch) { return ch >= '0' && ch <= '9'; })) {
      return true;
    }
  }
  return false;
}

// Makes the dump folder and clears the snapshot names of an earlier run;
// false and the reason when it cannot.
bool PrepareDumpFolder(const fs::path& folder, std::string& why) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    why = "cannot create " + folder.string() + ": " + error.message();
    return false;
  }
  std::vector<fs::path> old;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (IsDumpName(it->path().filename().string())) old.push_back(it->path());
  }
  if (error) {
    why = "cannot read " + folder.string() + ": " + error.message();
    return false;
  }
  for (const fs::path& file : old) {
    if (!fs::remove(file, error) && error) {
      why = "cannot remove " + file.string() + " of an earlier dump: " + error.message();
      return false;
    }
  }
  RemoveStaleTemporariesIn(folder);
  return true;
}

fs::path Numbered(const fs::path& folder, const char* kind, std::uint64_t n) {
  char name[40];
  std::snprintf(name, sizeof name, "%s-%06llu.vga", kind, static_cast<unsigned long long>(n));
  return folder / name;
}

// Every snapshot appears whole; events.log appears when the run ends. A
// write that fails ends the run with exit 70 and leaves no cut file.
class DumpRecorder final : public Observer {
 public:
  explicit DumpRecorder(fs::path folder) : folder_(std::move(folder)) {
    if (PrepareDumpFolder(folder_, error_)) events_.Open(folder_ / "events.log", error_);
  }
  // Empty, or why the dump cannot start.
  const std::string& error() const { return error_; }
  void OnEvent(std::string_view line) override {
    if (failed_) return;
    events_.Write({reinterpret_cast<const std::uint8_t*>(line.data()), line.size()});
    events_.Write(std::span<const std::uint8_t>(kLineEnd));
  }
  void OnRetrace(std::uint64_t n, const MachineState& state) override {
    WriteSnapshot(Numbered(folder_, "frame", n), state);
  }
  void OnRead(std::uint64_t n, const MachineState& state) override {
    WriteSnapshot(Numbered(folder_, "read", n), state);
  }
  void OnFinal(const MachineState& state) override {
    if (failed_) return;
    WriteSnapshot(folder_ / "final.vga", state);
    std::string error;
    if (!failed_ && !events_.Commit(error, Durability::kUnsynced)) Failed(error);
  }

 private:
  static constexpr std::uint8_t kLineEnd[1] = {'\n'};

  void WriteSnapshot(const fs::path& file, const MachineState& state) {
    if (failed_) return;
    const auto bytes = EncodeSnapshot(state);
    std::string error;
    if (!WriteFileAtomically(file, bytes, error, Durability::kUnsynced)) Failed(error);
  }
  void Failed(const std::string& error) {
    failed_ = true;
    events_.Discard();
    RecorderFailed(error);
  }

  fs::path folder_;
  std::string error_;
  AtomicFile events_;
  bool failed_ = false;
};

// Keeps the screen of the last snapshot (retrace or keyboard read) and
// writes it when the run ends; a run without either shows its final screen.
class PngRecorder final : public Observer {
 public:
  PngRecorder(std::string file, unsigned scale) : file_(std::move(file)), scale_(scale) {}
  void OnRetrace(std::uint64_t, const MachineState& state) override { Keep(state); }
  void OnRead(std::uint64_t, const MachineState& state) override { Keep(state); }
  void OnFinal(const MachineState& state) override {
    std::string error;
    if (!WritePng(file_, RenderPicture(have_ ? last_ : state, scale_), error)) {
      RecorderFailed(error);
    }
  }

 private:
  void Keep(const MachineState& state) {
    last_ = state;
    have_ = true;
  }
  std::string file_;
  unsigned scale_;
  MachineState last_;
  bool have_ = false;
};

// Why a picture could never be written (empty when it can): the target must
// be a regular file or a new name in a folder that exists. Checked before
// the run, so a long recording is not lost at its end.
std::string PictureTargetError(const std::string& file) {
  std::string error;
  AtomicFile probe;
  probe.Open(file, error);
  return error;
}

}  // namespace

std::vector<std::unique_ptr<Observer>> MakeRecorders(const RecordingRequest& request) {
  std::vector<std::unique_ptr<Observer>> recorders;
  std::string error;
  if (!request.dump_dir.empty()) {
    auto dump = std::make_unique<DumpRecorder>(request.dump_dir);
    error = dump->error();
    recorders.push_back(std::move(dump));
  }
  if (error.empty() && !request.png_file.empty()) {
    error = PictureTargetError(request.png_file);
    recorders.push_back(std::make_unique<PngRecorder>(request.png_file, request.scale));
  }
  if (error.empty() && !request.gif_file.empty()) {
    auto gif = std::make_unique<GifRecorder>(request.gif_file, request.scale);
    error = gif->error();
    recorders.push_back(std::move(gif));
  }
  if (error.empty() && !request.video_file.empty()) {
#if defined(SCROLLKIT_VIDEO)
    auto video = MakeVideoRecorder(request.video_file,
                                   VideoSettings{request.video_fps, request.video_lossless}, error);
    if (video) recorders.push_back(std::move(video));
#else
    error = "cannot write " + request.video_file + ": this build records no video";
#endif
  }
  if (!error.empty()) {
    recorders.clear();  // discards the files they began
    Fail(error);
  }
  return recorders;
}

}  // namespace vpc
