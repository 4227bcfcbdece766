// SPDX-License-Identifier: MIT
// The run-time error stop: one report line on the console, the error number
// as exit code, nothing after it.
#include <cstdio>
#include <string>

#include "vpc/core/machine.h"
#include "vpc/pc.h"

namespace pc {

namespace {

// The code address names the failing call site: the segment is a hash of
// its source file's name, the offset its line. Both are fixed at build time,
// so the address is the same in every run of one build.
std::uint16_t SegmentOf(const char* file_name) {
  std::string_view name(file_name);
  if (const auto slash = name.find_last_of('/'); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  std::uint32_t hash = 2166136261u;
  for (const char ch : name) {
    hash ^= static_cast<std::uint8_t>(ch);
    hash *= 16777619u;
  }
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

}  // namespace

void RunError(int code, Where where) {
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.", code % 1000,
                SegmentOf(where.file_name()), static_cast<unsigned>(where.line() & 0xFFFF));
  WriteLine(line);
  vpc::Terminate(code);
}

}  // namespace pc
