// SPDX-License-Identifier: MIT
#include "vpc/capture/screenshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

#include "vpc/base/signal_temporaries.h"
#include "vpc/capture/gif_recorder.h"
#include "vpc/capture/picture.h"
#include "vpc/core/machine.h"

namespace vpc {

namespace fs = std::filesystem;

namespace {

// Turns a finished screen into numbered PNG files and switches a GIF recording of the run on and
// off. A screenshot goes from raw pixels through the search for a free name, an area-averaging
// resize to the 4:3 size and a conversion to RGB bytes, and ends in two PNG writes. Recording goes
// through one long-lived observer, which is registered with the machine at the first toggle and
// passes calls on only while it holds a recorder. Both paths look up the folder and the number
// afresh at each capture.
Picture ToPicture(std::span<const std::uint32_t> pixels, int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.rgb.resize(pixels.size() * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // The casts keep the low byte, so 0x00123456 becomes the bytes 0x12, 0x34, 0x56.
    picture.rgb[3 * i] = static_cast<std::uint8_t>(pixels[i] >> 16);
    picture.rgb[3 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
    picture.rgb[3 * i + 2] = static_cast<std::uint8_t>(pixels[i]);
  }
  return picture;
}

// One output pixel of an axis: source pixel `first`, blended with the next by
// weight / 256 where it straddles two of them (an area average).
struct Tap {
  int first = 0;
  std::uint32_t weight = 0;
};

// Output pixel o covers o * source to (o + 1) * source, counted in units of 1 / output of a source
// pixel, which keeps the arithmetic in integers. Source 2 and output 3 give first 0 weight 0,
// first 0 weight 128 and first 1 weight 0. One neighbour is enough only while output is not
// smaller than source.
std::vector<Tap> Taps(int source, int output) {
  std::vector<Tap> taps(static_cast<std::size_t>(output));
  for (int o = 0; o < output; ++o) {
    const long long start = static_cast<long long>(o) * source;
    const long long end = start + source;
    const auto first = static_cast<int>(start / output);
    const long long boundary = static_cast<long long>(first + 1) * output;
    Tap& tap = taps[static_cast<std::size_t>(o)];
    tap.first = first;
    // The part beyond the boundary is divided by source, the length of one output pixel in these
    // units. As start lies before the boundary, the weight stays below 256.
    if (end > boundary && first + 1 < source) {
      tap.weight = static_cast<std::uint32_t>((end - boundary) * 256 / source);
    }
  }
  return taps;
}

// Mixes two 0x00RRGGBB pixels channel by channel, b with the share weight / 256. Adding 128 rounds
// to nearest: 0 and 255 at weight 128 give (255 * 128 + 128) >> 8 = 128. A channel cannot exceed
// 255, so none spills into the next.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  if (weight == 0) return a;
  std::uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::uint32_t ca = a >> shift & 0xFF;
    const std::uint32_t cb = b >> shift & 0xFF;
    result |= ((ca * (256 - weight) + cb * weight + 128) >> 8) << shift;
  }
  return result;
}

// The picture at width x height: each source pixel a block of whole output
// pixels, except one blended row or column where two blocks meet.
std::vector<std::uint32_t> ScaleSharp(std::span<const std::uint32_t> pixels, int width, int height,
                                      int out_width, int out_height) {
  const std::vector<Tap> columns = Taps(width, out_width);
  const std::vector<Tap> rows = Taps(height, out_height);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(out_width) *
                                 static_cast<std::size_t>(out_height));
  const auto at = [&](int x, int y) {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  };
  std::size_t i = 0;
  for (const Tap& row : rows) {
    // The neighbour is read even at weight 0, so the last row has to name itself to stay inside
    // the picture.
    const int next_row = std::min(row.first + 1, height - 1);
    for (const Tap& column : columns) {
      const int next_column = std::min(column.first + 1, width - 1);
      const std::uint32_t top =
          Blend(at(column.first, row.first), at(next_column, row.first), column.weight);
      const std::uint32_t bottom =
          Blend(at(column.first, next_row), at(next_column, next_row), column.weight);
      // Where both weights are above 0, four source pixels end up mixed in this one.
      out[i++] = Blend(top, bottom, row.weight);
    }
  }
  return out;
}

// The first free NAME-NNN from NNN = `n` on; `n` is left at its number.
fs::path FreeCaptureNameFrom(const fs::path& folder, std::string_view program,
                             std::span<const std::string_view> endings, unsigned& n) {
  for (;; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "-%03u", n);
    const std::string stem = std::string(program) + number;
    bool free = true;
    std::error_code error;
    for (const std::string_view ending : endings) {
      if (fs::exists(folder / (stem + std::string(ending)), error)) free = false;
    }
    if (free) return folder / stem;
  }
}

// A capture's number, taken by creating its first file (empty until it is
// written) where no other window can create it too: two windows of one
// program in one folder never write the same NAME-NNN. Until the capture is
// written the empty file is only a claim, removed when the capture fails or
// a signal ends the program.
class CaptureClaim {
 public:
  CaptureClaim(const fs::path& folder, std::string_view program,
               std::span<const std::string_view> endings) {
    for (unsigned from = 1;; ++from) {
      stem_ = FreeCaptureNameFrom(folder, program, endings, from);
      claim_ = stem_.string() + std::string(endings.front());
      const int fd = open(claim_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        close(fd);
        RememberTemporary(claim_.c_str());
        return;
      }
      // Taken since it was looked at: the next number. Any other reason
      // (no such folder, no permission) is the writer's to report.
      if (errno != EEXIST) {
        claim_.clear();
        return;
      }
    }
  }
  ~CaptureClaim() {
    if (claim_.empty()) return;
    ForgetTemporary(claim_.c_str());
    // The capture failed: its number is free again.
    struct stat info {};
    if (stat(claim_.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) {
      unlink(claim_.c_str());
    }
  }
  CaptureClaim(const CaptureClaim&) = delete;
  CaptureClaim& operator=(const CaptureClaim&) = delete;

  const fs::path& stem() const { return stem_; }
  // The capture is about to be written over the claim: a signal from now on
  // must not remove what may already be the capture.
  void Keep() {
    if (!claim_.empty()) ForgetTemporary(claim_.c_str());
  }
  // The capture is written: the file is no longer a claim.
  void Done() { claim_.clear(); }

 private:
  fs::path stem_;
  std::string claim_;
};

}  // namespace

// Forwards the machine's pictures to the recording that is going on, if any.
// The machine cannot forget an observer, so this one stays for the process.
class RecordingSwitch final : public Observer {
 public:
  explicit RecordingSwitch(std::string program) : program_(std::move(program)) {}
  void OnRetrace(std::uint64_t n, const MachineState& state) override {
    if (recorder_) recorder_->OnRetrace(n, state);
  }
  void OnRead(std::uint64_t n, const MachineState& state) override {
    if (recorder_) recorder_->OnRead(n, state);
  }
  void OnFinal(const MachineState& state) override {
    // A recording still going on at the end of the run is finished here; after an earlier stop
    // recorder_ is null and Finish is not called again.
    if (recorder_) Stop(state);
  }

  void Toggle(const fs::path& folder) {
    if (recorder_) return Stop(State());
    const std::array<std::string_view, 1> endings{".gif"};
    auto claim = std::make_unique<CaptureClaim>(folder, program_, endings);
    const fs::path file = claim->stem().string() + ".gif";
    auto recorder = std::make_unique<GifRecorder>(file.string(), 1);
    if (!recorder->ok()) {
      std::fprintf(stderr, "%s: %s\n", program_.c_str(), recorder->error().c_str());
      return;
    }
    recorder_ = std::move(recorder);
    claim_ = std::move(claim);
    std::fprintf(stderr, "%s: recording %s (Ctrl+Alt+F5 or F12 ends it)\n", program_.c_str(),
                 file.filename().c_str());
  }

 private:
  void Stop(const MachineState& state) {
    if (claim_) claim_->Keep();
    if (recorder_->Finish(&state)) {
      if (claim_) claim_->Done();
      std::fprintf(stderr, "%s: wrote %s\n", program_.c_str(),
                   fs::path(recorder_->path()).filename().c_str());
    } else {
      std::fprintf(stderr, "%s: %s\n", program_.c_str(), recorder_->error().c_str());
    }
    recorder_.reset();
    claim_.reset();
  }

  std::string program_;
  std::unique_ptr<GifRecorder> recorder_;
  std::unique_ptr<CaptureClaim> claim_;
};

fs::path FreeCaptureName(const fs::path& folder, std::string_view program,
                         std::span<const std::string_view> endings) {
  unsigned n = 1;
  return FreeCaptureNameFrom(folder, program, endings, n);
}

Captures::Captures(std::string program, fs::path folder)
    : program_(std::move(program)), folder_(std::move(folder)) {}

// Defined here because unique_ptr needs the complete RecordingSwitch to delete it, and the header
// only declares that class.
Captures::~Captures() = default;

fs::path Captures::Folder() const {
  if (!folder_.empty()) return folder_;
  std::error_code error;
  const fs::path here = fs::current_path(error);
  return error ? fs::path(".") : here;  // a deleted folder: the write names the reason
}

bool Captures::WriteScreenshot(std::span<const std::uint32_t> pixels, int width, int height,
                               int width43, int height43) {
  const std::string& name = program_;
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    std::fprintf(stderr, "%s: no picture to save yet\n", name.c_str());
    return false;
  }
  const std::array<std::string_view, 2> endings{".png", "-4x3.png"};
  CaptureClaim claim(Folder(), program_, endings);
  const fs::path& stem = claim.stem();
  const std::string plain = stem.string() + ".png";
  const std::string wide = stem.string() + "-4x3.png";

  if (width43 <= 0 || height43 <= 0) {
    width43 = 960;
    height43 = 720;
  }
  const std::vector<std::uint32_t> scaled = ScaleSharp(pixels, width, height, width43, height43);

  std::string error;
  claim.Keep();
  if (!WritePng(plain, ToPicture(pixels, width, height), error) ||
      !WritePng(wide, ToPicture(scaled, width43, height43), error)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    return false;
  }
  claim.Done();
  std::fprintf(stderr, "%s: wrote %s and %s\n", name.c_str(), fs::path(plain).filename().c_str(),
               fs::path(wide).filename().c_str());
  return true;
}

// The observer is added once and reused for later recordings; adding one each time would leave the
// machine calling all the old ones too. AddObserver gets a plain pointer, and recording_ keeps the
// ownership.
void Captures::ToggleRecording() {
  if (!recording_) {
    recording_ = std::make_unique<RecordingSwitch>(program_);
    AddObserver(recording_.get());
  }
  recording_->Toggle(Folder());
}

}  // namespace vpc
