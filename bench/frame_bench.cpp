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

#include <cstdint>
#include <memory>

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
BENCHMARK(Floor)->Name(SCROLLKIT_DEMO "/floor")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
