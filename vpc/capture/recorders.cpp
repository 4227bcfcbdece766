#include "vpc/capture/recorders.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "vpc/capture/gif_recorder.h"
#include "vpc/capture/picture.h"
#include "vpc/core/exit_status.h"

namespace vpc {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "scrollkit: %s\n", what.c_str());
  std::fflush(stdout);
  std::_Exit(exit_status::kSoftware);
}

void WriteSnapshot(const fs::path& file, const MachineState& state) {
  const auto bytes = EncodeSnapshot(state);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write " + file.string());
}

fs::path Numbered(const fs::path& folder, const char* kind, std::uint64_t n) {
  char name[40];
  std::snprintf(name, sizeof name, "%s-%06llu.vga", kind, static_cast<unsigned long long>(n));
  return folder / name;
}

class DumpRecorder final : public Observer {
 public:
  explicit DumpRecorder(fs::path folder) : folder_(std::move(folder)) {
    std::error_code error;
    fs::create_directories(folder_, error);
    if (error) Fail("cannot create " + folder_.string() + ": " + error.message());
    events_.open(folder_ / "events.log", std::ios::trunc);
    if (!events_) Fail("cannot write " + (folder_ / "events.log").string());
  }
  void OnEvent(std::string_view line) override { events_ << line << '\n'; }
  void OnRetrace(std::uint64_t n, const MachineState& state) override {
    WriteSnapshot(Numbered(folder_, "frame", n), state);
  }
  void OnRead(std::uint64_t n, const MachineState& state) override {
    WriteSnapshot(Numbered(folder_, "read", n), state);
  }
  void OnFinal(const MachineState& state) override {
    WriteSnapshot(folder_ / "final.vga", state);
    events_.flush();
  }

 private:
  fs::path folder_;
  std::ofstream events_;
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
      std::fprintf(stderr, "scrollkit: %s\n", error.c_str());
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

}  // namespace

std::vector<std::unique_ptr<Observer>> MakeRecorders(const RecordingRequest& request) {
  std::vector<std::unique_ptr<Observer>> recorders;
  if (!request.dump_dir.empty())
    recorders.push_back(std::make_unique<DumpRecorder>(request.dump_dir));
  if (!request.png_file.empty()) {
    recorders.push_back(std::make_unique<PngRecorder>(request.png_file, request.scale));
  }
  if (!request.gif_file.empty()) {
    auto gif = std::make_unique<GifRecorder>(request.gif_file, request.scale);
    if (!gif->ok()) Fail(gif->error());
    recorders.push_back(std::move(gif));
  }
  return recorders;
}

}  // namespace vpc
