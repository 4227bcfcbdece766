// SPDX-License-Identifier: MIT
// The picture of one screen, as the window host and the recorders make it at
// every retrace.
#include <benchmark/benchmark.h>

#include <memory>

#include "vpc/capture/picture.h"

namespace {

// Fills video, palette and text memory with repeating patterns, so that a render reads varied data
// and every run gets the same screen.
std::unique_ptr<vpc::MachineState> BusyScreen(std::uint8_t mode) {
  auto state = std::make_unique<vpc::MachineState>();
  state->mode = mode;
  for (std::size_t i = 0; i < state->video.size(); ++i) {
    // The product is cut to a byte; 7 is odd, so 256 consecutive pixels take all 256 palette
    // indices (i = 37 gives 259, stored as 3).
    state->video[i] = static_cast<std::uint8_t>(i * 7);
  }
  for (std::size_t i = 0; i < state->dac.size(); ++i) {
    // VGA DAC levels have six bits, so they must stay within 0..63.
    state->dac[i] = static_cast<std::uint8_t>(i % 64);
  }
  for (std::size_t i = 0; i < state->text.size(); ++i) {
    state->text[i] = static_cast<std::uint8_t>(i * 13);
  }
  return state;
}

void BM_RenderGraphics(benchmark::State& run) {
  const auto state = BusyScreen(0x13);
  const auto scale = static_cast<unsigned>(run.range(0));
  for (auto _ : run) {
    // Declared inside the loop, so making and destroying the picture is part of the time.
    vpc::Picture picture = vpc::RenderPicture(*state, scale);
    benchmark::DoNotOptimize(picture.rgb.data());
    // With the pointer escaped above, this makes the compiler treat the pixels as read, so the
    // stores stay.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderGraphics)->Arg(1)->Arg(3);

void BM_RenderText(benchmark::State& run) {
  // Mode 3 is colour text, 0x13 the 256-colour graphics mode.
  const auto state = BusyScreen(0x03);
  for (auto _ : run) {
    vpc::Picture picture = vpc::RenderPicture(*state, 1);
    benchmark::DoNotOptimize(picture.rgb.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderText);

// What the window host does at every retrace: one Picture, drawn again.
void BM_RenderGraphicsInto(benchmark::State& run) {
  const auto state = BusyScreen(0x13);
  vpc::Picture picture;
  for (auto _ : run) {
    vpc::RenderPictureInto(*state, 1, picture);
    benchmark::DoNotOptimize(picture.rgb.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderGraphicsInto);

void BM_RenderTextInto(benchmark::State& run) {
  const auto state = BusyScreen(0x03);
  // Outlives the iterations, unlike in BM_RenderText, so its construction is not timed.
  vpc::Picture picture;
  for (auto _ : run) {
    vpc::RenderPictureInto(*state, 1, picture);
    benchmark::DoNotOptimize(picture.rgb.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderTextInto);

}  // namespace

BENCHMARK_MAIN();
