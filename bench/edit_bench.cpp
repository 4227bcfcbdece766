// SPDX-License-Identifier: MIT
// The mouse editor's goals: a 1 MiB font opens (and shows) in at most 100 ms,
// and 10,000 strokes of history stay within 50 MB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/edit/editor.h"
#include "tools/fontlib/font_file.h"
#include "tools/fontmodel/font_model.h"

namespace {

namespace fs = std::filesystem;

// 16 glyphs of 255x255: 1,040,468 bytes.
std::vector<std::uint8_t> MebibyteFont() {
  fontlib::FontFile font;
  for (int i = 0; i < 16; ++i) {
    fontlib::GlyphRecord record{static_cast<std::uint8_t>(65 + i), 255, 255, {}, 0};
    record.pixels.resize(255 * 255);
    for (std::size_t p = 0; p < record.pixels.size(); ++p)
      record.pixels[p] = static_cast<std::uint8_t>(p * 31 + static_cast<std::size_t>(i));
    font.records.push_back(std::move(record));
  }
  return fontlib::FontBytes(font);
}

class FontFolder {
 public:
  explicit FontFolder(const std::vector<std::uint8_t>& font)
      : folder_(fs::temp_directory_path() / ("edit_bench." + std::to_string(getpid()))) {
    fs::create_directories(folder_);
    std::ofstream(folder_ / "BIG.GLY", std::ios::binary)
        .write(reinterpret_cast<const char*>(font.data()),
               static_cast<std::streamsize>(font.size()));
    std::vector<char> palette(768, 7);
    std::ofstream(folder_ / "BIG.PAL", std::ios::binary).write(palette.data(), 768);
  }
  ~FontFolder() {
    std::error_code error;
    fs::remove_all(folder_, error);
  }
  fs::path Font() const { return folder_ / "BIG.GLY"; }

 private:
  fs::path folder_;
};

// Reading the file, taking it apart into the model, the first picture.
void BM_OpenMebibyteFontAndDraw(benchmark::State& state) {
  const FontFolder folder(MebibyteFont());
  for (auto _ : state) {
    edit::Editor editor(edit::EditorOptions{});
    if (!editor.OpenAtStart(folder.Font())) state.SkipWithError(editor.status().c_str());
    editor.Redraw();
    benchmark::DoNotOptimize(editor.Framebuffer().data());
  }
  state.counters["bytes"] = static_cast<double>(fs::file_size(folder.Font()));
}
BENCHMARK(BM_OpenMebibyteFontAndDraw)->Unit(benchmark::kMillisecond);

// The model alone: the font taken apart from bytes already read.
void BM_ModelFromMebibyteFont(benchmark::State& state) {
  const std::vector<std::uint8_t> font = MebibyteFont();
  const std::vector<std::uint8_t> palette(768, 7);
  for (auto _ : state) {
    fontmodel::FontModel model =
        fontmodel::FontModel::FromBytes(font, "BIG.GLY", palette, "BIG.PAL");
    benchmark::DoNotOptimize(model.file().records.data());
  }
}
BENCHMARK(BM_ModelFromMebibyteFont)->Unit(benchmark::kMillisecond);

std::size_t ResidentBytes() {
  long pages = 0, resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// 10,000 pencil strokes of 16 pixels each on a 64x64 glyph, every one kept
// for undo; the history's own measure and the growth of the resident set.
void BM_TenThousandStrokesOfHistory(benchmark::State& state) {
  fontlib::FontFile file;
  file.records.push_back({'A', 64, 64, std::vector<std::uint8_t>(64 * 64, 0), 0});
  const FontFolder folder(fontlib::FontBytes(file));
  std::size_t history = 0, resident = 0, steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::size_t before = ResidentBytes();
    edit::Editor editor(edit::EditorOptions{});
    editor.OpenAtStart(folder.Font());
    state.ResumeTiming();
    for (int stroke = 0; stroke < 10000; ++stroke) {
      const int row = stroke % 64;
      const std::uint8_t buttons =
          (stroke / 64) % 2 == 0 ? edit::EditEvent::kLeftButton : edit::EditEvent::kRightButton;
      int x = 0, y = 0;
      // Each pass over the 64 rows paints what the pass before erased.
      const int column = (stroke / 128) % 48;
      editor.GlyphToScreen(column, row, x, y);
      editor.Handle(edit::EditEvent::Pointer(x, y, buttons));
      for (int step = 1; step <= 15; ++step) {
        editor.GlyphToScreen(column + step, row, x, y);
        editor.Handle(edit::EditEvent::Pointer(x, y, buttons));
      }
      editor.Handle(edit::EditEvent::Pointer(x, y, 0));
    }
    state.PauseTiming();
    history = editor.model().HistoryBytes();
    steps = editor.model().UndoSteps();
    resident = ResidentBytes() - std::min(before, ResidentBytes());
    state.ResumeTiming();
  }
  state.counters["history_MB"] = static_cast<double>(history) / 1e6;
  state.counters["resident_growth_MB"] = static_cast<double>(resident) / 1e6;
  state.counters["steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_TenThousandStrokesOfHistory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
