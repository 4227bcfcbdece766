// SPDX-License-Identifier: MIT
// The kit's LoadFont on big fonts (1 MiB and 2 MiB of 16 x 16 records over
// the codes 32..93), through the virtual PC's file layer, as a program
// loads one. The growth from 1 to 2 MiB shows whether loading is linear.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kit/font.h"
#include "vpc/core/machine.h"
#include "vpc/hosts/host_factories.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 16;

// The benchmark's own folder, removed when it ends.
class Folder {
 public:
  Folder() {
    std::string name = (fs::temp_directory_path() / "load_font_bench-XXXXXX").string();
    if (mkdtemp(name.data()) != nullptr) path_ = name;
  }
  ~Folder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

// BIGn.GLY: n MiB of records, made once; the name without the extension.
std::string MakeFont(std::int64_t megabytes) {
  const fs::path base = TheFolder().path() / ("BIG" + std::to_string(megabytes));
  const fs::path file = base.string() + ".GLY";
  if (!fs::exists(file)) {
    std::vector<char> bytes(kSignatureBytes);
    for (int i = 0; i < kSignatureBytes; ++i)
      bytes[static_cast<std::size_t>(i)] = static_cast<char>(FontSignature[i]);
    const std::size_t record = 3 + kSide * kSide;
    const std::size_t records = static_cast<std::size_t>(megabytes) * 1024 * 1024 / record;
    for (std::size_t i = 0; i < records; ++i) {
      bytes.push_back(static_cast<char>(kFirstCode + i % kFontCodes));
      bytes.push_back(static_cast<char>(kSide));
      bytes.push_back(static_cast<char>(kSide));
      bytes.insert(bytes.end(), kSide * kSide, static_cast<char>(1 + i % 200));
    }
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  return base.string();
}

void LoadBigFont(benchmark::State& state) {
  const std::string name = MakeFont(state.range(0));
  const std::unique_ptr<vpc::Host> host = vpc::MakeHeadlessHost();
  vpc::InstallHost(host.get());
  for (auto _ : state) {
    LoadFont(name, FontForm::kAsStored);
    benchmark::DoNotOptimize(FontTable);
    FreeFont();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 1024 * 1024);
  vpc::InstallHost(nullptr);
}

BENCHMARK(LoadBigFont)->Name("LoadFont")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
