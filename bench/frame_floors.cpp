// SPDX-License-Identifier: MIT
#include "bench/frame_floors.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bench {

namespace {

constexpr std::size_t kColumns = 320;

struct Buffers {
  alignas(64) std::array<std::uint8_t, 60 * kColumns> strip{};
  alignas(64) std::array<std::uint8_t, 64 * 64> glyph{};
  alignas(64) std::array<std::uint8_t, 65536> video{};
  alignas(64) std::array<std::uint8_t, 20 * kColumns> reflection{};
  std::array<std::uint8_t, 768> dac{};
  std::array<std::uint8_t, 102> levels{};
  std::array<std::uint16_t, kColumns> column_offsets{};
};

Buffers& TheBuffers() {
  static Buffers buffers;
  return buffers;
}

// The strip one step to the left, then into the window at `offset`.
void MoveAndCopyStrip(Buffers& b, std::size_t rows, std::size_t shift, std::size_t offset) {
  const std::size_t bytes = rows * kColumns;
  std::memmove(b.strip.data(), b.strip.data() + shift, bytes - shift);
  std::memcpy(b.video.data() + offset, b.strip.data(), bytes);
}

// The new columns at the strip's right edge: `cleared` rows set to 0, then
// `drawn` rows copied down the column from a glyph stored row by row.
void FeedColumns(Buffers& b, std::size_t count, std::size_t cleared, std::size_t drawn) {
  for (std::size_t c = 0; c < count; ++c) {
    const std::size_t x = kColumns - count + c;
    for (std::size_t r = 0; r < cleared; ++r) b.strip[r * kColumns + x] = 0;
    for (std::size_t r = 0; r < drawn; ++r) b.strip[r * kColumns + x] = b.glyph[r * 64 + c];
  }
}

// DAC entries rewritten by a palette effect: `entries` times red, green, blue.
void SetDacEntries(Buffers& b, std::size_t first, std::size_t entries) {
  std::memcpy(b.dac.data() + 3 * first, b.levels.data(), 3 * entries);
}

// colwave: the 60-row strip moved, then every strip column stored byte by
// byte down its own column of the window, at the row the wave gives it.
void ColumnWave(Buffers& b) {
  std::memmove(b.strip.data(), b.strip.data() + 2, b.strip.size() - 2);
  if (b.column_offsets[1] == 0) {
    for (std::size_t i = 0; i < kColumns; ++i) {
      const auto row = static_cast<std::size_t>(40 + 20 * std::sin(static_cast<double>(i) / 20));
      b.column_offsets[i] = static_cast<std::uint16_t>(row * kColumns + i);
    }
  }
  for (std::size_t i = 0; i < kColumns; ++i) {
    for (std::size_t r = 0; r < 60; ++r) {
      b.video[static_cast<std::uint16_t>(b.column_offsets[i] + r * kColumns)] =
          b.strip[r * kColumns + i];
    }
  }
}

// water: the 20-row strip moved, its reflection built row by row (each row
// shifted), both copied into the window.
void Water(Buffers& b) {
  std::memmove(b.strip.data(), b.strip.data() + 2, 20 * kColumns - 2);
  for (std::size_t i = 1; i <= 20; ++i) {
    const std::size_t shift = i % 4;
    std::memcpy(b.reflection.data() + (20 - i) * kColumns + shift,
                b.strip.data() + (i - 1) * kColumns, kColumns - shift);
  }
  std::memcpy(b.video.data() + 51200, b.strip.data(), 20 * kColumns);
  std::memcpy(b.video.data() + 57920, b.reflection.data(), 20 * kColumns);
}

}  // namespace

bool RunFloor(std::string_view demo) {
  Buffers& b = TheBuffers();
  // Glyph heights: FONT000 32, FONT003 34 (in a 40-row strip), FONT099 46,
  // the linked image 16 (in 30 cleared rows), the pingpong image 32,
  // FONT010 34 (colwave clears its 60 rows first), FONT005 18.
  if (demo == "simple") {
    MoveAndCopyStrip(b, 40, 3, 0);
    FeedColumns(b, 3, 0, 32);
  } else if (demo == "sinestrip") {
    MoveAndCopyStrip(b, 40, 2, 22400);
    FeedColumns(b, 2, 40, 34);
  } else if (demo == "bouncer") {
    MoveAndCopyStrip(b, 60, 2, 22400);
    FeedColumns(b, 2, 60, 46);
  } else if (demo == "pingpong") {
    MoveAndCopyStrip(b, 60, 2, 22400);
    FeedColumns(b, 2, 60, 32);
  } else if (demo == "linked") {
    MoveAndCopyStrip(b, 30, 2, 22400);
    FeedColumns(b, 2, 30, 16);
  } else if (demo == "colwave") {
    FeedColumns(b, 2, 60, 34);
    ColumnWave(b);
  } else if (demo == "flybar") {
    MoveAndCopyStrip(b, 60, 3, 22400);
    FeedColumns(b, 3, 0, 34);
    SetDacEntries(b, 200, 34);
  } else if (demo == "bars") {
    MoveAndCopyStrip(b, 60, 3, 22400);
    FeedColumns(b, 3, 0, 34);
    SetDacEntries(b, 200, 27);
  } else if (demo == "water") {
    FeedColumns(b, 2, 20, 18);
    Water(b);
  } else {
    return false;
  }
  benchmark::DoNotOptimize(b.video.data());
  benchmark::DoNotOptimize(b.dac.data());
  benchmark::ClobberMemory();
  return true;
}

}  // namespace bench
