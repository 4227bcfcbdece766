// SPDX-License-Identifier: MIT
// Loading a big font through the DOS file layer, the way the kit's loader
// reads it: an end-of-file test, then code, width and height one byte each,
// then the pixels, for every record. Beside it the same pattern made of one
// system call per piece (what the layer did before it read ahead), to show
// what the read-ahead buffer saves.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vpc/pc.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kWidth = 16;
constexpr std::uint8_t kHeight = 16;
constexpr std::size_t kSignature = 20;

// A font of `megabytes` MiB of 16 x 16 records, made once per size.
std::string FontFile(std::int64_t megabytes) {
  const fs::path path =
      fs::temp_directory_path() / ("file_read_bench-" + std::to_string(megabytes) + ".GLY");
  const std::size_t record = 3 + kWidth * kHeight;
  const std::size_t records = static_cast<std::size_t>(megabytes) * 1024 * 1024 / record;
  if (!fs::exists(path) || fs::file_size(path) != kSignature + records * record) {
    std::vector<char> bytes(kSignature, 0);
    for (std::size_t i = 0; i < records; ++i) {
      bytes.push_back(static_cast<char>('A' + i % 26));
      bytes.push_back(static_cast<char>(kWidth));
      bytes.push_back(static_cast<char>(kHeight));
      bytes.insert(bytes.end(), kWidth * kHeight, static_cast<char>(i));
    }
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  return path.string();
}

void BM_LoadThroughFileLayer(benchmark::State& run) {
  const std::string path = FontFile(run.range(0));
  std::vector<std::uint8_t> pixels(kWidth * kHeight);
  for (auto _ : run) {
    pc::File file;
    pc::OpenFile(file, path);
    pc::SeekFile(file, kSignature);
    std::uint8_t code = 0, width = 0, height = 0;
    while (!pc::AtEndOfFile(file)) {
      pc::ReadFile(file, {&code, 1});
      pc::ReadFile(file, {&width, 1});
      pc::ReadFile(file, {&height, 1});
      pc::ReadFile(file, {pixels.data(), static_cast<std::size_t>(width * height)});
    }
    pc::CloseFile(file);
    benchmark::DoNotOptimize(pixels.data());
  }
  run.SetBytesProcessed(run.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}
BENCHMARK(BM_LoadThroughFileLayer)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond);

// One read() per piece and lseek + fstat per end-of-file test.
void BM_LoadWithOneCallPerPiece(benchmark::State& run) {
  const std::string path = FontFile(run.range(0));
  std::vector<std::uint8_t> pixels(kWidth * kHeight);
  const auto read_all = [](int fd, std::uint8_t* into, std::size_t size) {
    if (read(fd, into, size) != static_cast<ssize_t>(size)) std::abort();
  };
  for (auto _ : run) {
    const int fd = open(path.c_str(), O_RDONLY);
    lseek(fd, kSignature, SEEK_SET);
    std::uint8_t code = 0, width = 0, height = 0;
    for (;;) {
      struct stat info {};
      const off_t at = lseek(fd, 0, SEEK_CUR);
      fstat(fd, &info);
      if (at >= info.st_size) break;
      read_all(fd, &code, 1);
      read_all(fd, &width, 1);
      read_all(fd, &height, 1);
      read_all(fd, pixels.data(), static_cast<std::size_t>(width * height));
    }
    close(fd);
    benchmark::DoNotOptimize(pixels.data());
  }
  run.SetBytesProcessed(run.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}
BENCHMARK(BM_LoadWithOneCallPerPiece)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const char* size : {"1", "32"}) {
    std::error_code ignored;
    fs::remove(fs::temp_directory_path() / (std::string("file_read_bench-") + size + ".GLY"),
               ignored);
  }
}
