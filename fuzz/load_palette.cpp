// SPDX-License-Identifier: MIT
// LoadPalette on arbitrary file bytes: a file of 768 bytes or more fills the
// Palette with its first 768 bytes and programs every DAC register from them
// (the DAC keeps six bits); a shorter one stops with error 100.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/harness.h"
#include "kit/screen.h"
#include "vpc/core/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartHarness();
  fuzz::WriteScratchFile("FUZZ.PAL", {data, size});
  std::fill(std::begin(Palette), std::end(Palette), std::uint8_t{0});
  const std::optional<int> ended = fuzz::RunGuarded([] { LoadPalette(fuzz::ScratchPath("FUZZ")); });
  if (size < kPaletteBytes) {
    if (ended != 100) fuzz::Fail("a short palette file did not stop with error 100");
    return 0;
  }
  if (ended) fuzz::Fail("LoadPalette ended with exit code " + std::to_string(*ended));
  const auto& dac = vpc::State().dac;
  for (std::size_t i = 0; i < kPaletteBytes; ++i) {
    if (Palette[i] != data[i]) fuzz::Fail("Palette byte differs from the file");
    if (dac[i] != (data[i] & 63)) fuzz::Fail("DAC register differs from the file");
  }
  return 0;
}
