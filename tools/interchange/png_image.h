// SPDX-License-Identifier: MIT
// PNG pictures in memory for the font and sheet importers and exporters:
// any PNG decoded either as palette indices (a palette image keeps its own
// indices and colour table) or as 8-bit RGBA, and the two kinds the export
// writes. libpng does the work; sizes are capped so a hostile header cannot
// demand gigabytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tools/interchange/palette_formats.h"

namespace interchange {

inline constexpr std::uint32_t kMaxPngSide = 8192;

struct PngImage {
  int width = 0;
  int height = 0;
  bool indexed = false;                     // pixels are palette indices, one byte each
  bool has_alpha = false;                   // an alpha channel, or transparency by tRNS
  std::vector<Rgb> palette;                 // PLTE of an indexed picture
  std::vector<std::uint8_t> palette_alpha;  // its tRNS (may be shorter than palette)
  std::vector<std::uint8_t> pixels;         // indexed: w*h indices; otherwise w*h*4 RGBA
  std::vector<Rgb> suggested;               // an sPLT palette named "scrollkit", if any
};

// Throws FormatError naming what libpng found wrong.
PngImage DecodePng(std::span<const std::uint8_t> bytes);

struct PngSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
// The size a PNG's header gives, read without decoding; nullopt when the
// bytes do not start with a PNG signature and header (DecodePng then says why).
std::optional<PngSize> PeekPngSize(std::span<const std::uint8_t> bytes);

// An 8-bit palette picture: all 256 colours in PLTE, entry 0 transparent by tRNS.
std::vector<std::uint8_t> EncodeIndexedPng(int width, int height,
                                           std::span<const std::uint8_t> indices,
                                           std::span<const Rgb> palette);
// An RGBA picture; `suggested` (when not empty) goes into an sPLT chunk named
// "scrollkit", so a later import finds the palette's order again.
std::vector<std::uint8_t> EncodeRgbaPng(int width, int height, std::span<const std::uint8_t> rgba,
                                        std::span<const Rgb> suggested);

}  // namespace interchange
