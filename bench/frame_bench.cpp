// SPDX-License-Identifier: MIT
// One demo's frame on the headless virtual PC against the floor of that
// frame (frame_floors.h). The demo's own RunProgram runs whole, twice per
// iteration, up to a short and a long frame count; the difference over the
// frames in between is the time of one frame, without the start-up. Both
// figures are CPU time (the floor's "CPU" column), so that other work on the
// machine does not count.
//   frame_bench_DEMO  (from the build folder, beside the demo's data files)
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/frame_floors.h"
#include "vpc/core/machine.h"
#include "vpc/hosts/host_factories.h"

void RunProgram();

namespace {

constexpr std::uint64_t kShortRun = 20;
constexpr std::uint64_t kFrames = 1000;

// This thread's CPU time: on a machine busy with other work, time spent
// waiting for a core does not count.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double SecondsToRun(std::uint64_t frames) {
  vpc::ResetMachine();
  const std::unique_ptr<vpc::Host> host = vpc::MakeHeadlessHost();
  vpc::InstallHost(host.get());
  vpc::SetSpaceAtRetrace(frames);
  const double start = ThreadSeconds();
  RunProgram();
  const double end = ThreadSeconds();
  vpc::InstallHost(nullptr);
  return end - start;
}

void Frame(benchmark::State& state) {
  for (auto _ : state) {
    const double short_run = SecondsToRun(kShortRun);
    const double long_run = SecondsToRun(kShortRun + kFrames);
    state.SetIterationTime((long_run - short_run) / static_cast<double>(kFrames));
  }
}

double SecondsOfFloors(std::uint64_t frames) {
  const double start = ThreadSeconds();
  for (std::uint64_t i = 0; i < frames; ++i) bench::RunFloor(SCROLLKIT_DEMO);
  const double end = ThreadSeconds();
  return end - start;
}

// The frame and its floor measured back to back in every iteration, so both
// see the same state of a shared machine (its other work, the caches, the
// clock speed); the figure is the median of the iterations' ratios, which
// holds where the medians of two separate cases drift apart.
void FrameOverFloor(benchmark::State& state) {
  if (!bench::RunFloor(SCROLLKIT_DEMO)) {
    state.SkipWithError("no floor for this demo");
    return;
  }
  std::vector<double> ratios;
  std::vector<double> floors;
  for (auto _ : state) {
    const double short_run = SecondsToRun(kShortRun);
    const double long_run = SecondsToRun(kShortRun + kFrames);
    const double floor = SecondsOfFloors(kFrames) / static_cast<double>(kFrames);
    const double frame = (long_run - short_run) / static_cast<double>(kFrames);
    state.SetIterationTime(frame);
    ratios.push_back(frame / floor);
    floors.push_back(floor * 1e6);
  }
  const auto median = [](std::vector<double>& values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
  };
  state.counters["ratio"] = median(ratios);
  state.counters["floor_us"] = median(floors);
}

void Floor(benchmark::State& state) {
  for (auto _ : state) {
    if (!bench::RunFloor(SCROLLKIT_DEMO)) state.SkipWithError("no floor for this demo");
  }
}

// Each iteration takes about a thousand frames of wall time, so a fixed
// count keeps the run short.
BENCHMARK(Frame)
    ->Name(SCROLLKIT_DEMO "/frame")
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameOverFloor)
    ->Name(SCROLLKIT_DEMO "/frame_over_floor")
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Floor)->Name(SCROLLKIT_DEMO "/floor")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
