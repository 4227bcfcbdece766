// SPDX-License-Identifier: MIT
// Sine tables built once at start-up: entry i is
// round(sin(i * k * pi / d) * a) + b, halves away from zero, low 8 bits kept.
#pragma once

#include <cstdint>
#include <span>

void BuildSineTable(std::span<std::uint8_t> table, int k, int d, int a, int b);
