// SPDX-License-Identifier: MIT
// The heap: one fixed arena the size of a real-mode program's free memory.
// A request that does not fit stops the program with error 203, releasing
// something that is not a block with 204. Under AddressSanitizer the free
// space and a red zone after every block are poisoned, so a glyph routine
// that writes past its block is caught.
#include <cstddef>
#include <iterator>
#include <map>

#include "vpc/base/exit_status.h"
#include "vpc/pc.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VPC_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define VPC_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define VPC_POISON(address, size) ((void)(address), (void)(size))
#define VPC_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace pc {

namespace {

constexpr std::size_t kHeapBytes = 512 * 1024;
constexpr std::size_t kGranule = 8;  // blocks are whole paragraphs of 8 bytes
constexpr std::size_t kRedZone = kGranule;

alignas(16) std::uint8_t Arena[kHeapBytes];
// Start offset of every block in use -> its requested size.
std::map<std::size_t, std::size_t>& Blocks() {
  static std::map<std::size_t, std::size_t> blocks;
  return blocks;
}

std::size_t Footprint(std::size_t size) {
  return (size + kGranule - 1) / kGranule * kGranule + kRedZone;
}

void PoisonOnce() {
  static bool poisoned = false;
  if (!poisoned) {
    VPC_POISON(Arena, kHeapBytes);
    poisoned = true;
  }
}

}  // namespace

std::uint8_t* GetMem(std::uint16_t size, Where where) {
  if (size == 0) return nullptr;
  PoisonOnce();
  auto& blocks = Blocks();
  std::size_t start = 0;
  for (const auto& [offset, used] : blocks) {
    if (offset - start >= Footprint(size)) break;
    start = offset + Footprint(used);
  }
  if (start + Footprint(size) > kHeapBytes) RunError(vpc::exit_status::kHeapOverflow, where);
  blocks.emplace(start, size);
  VPC_UNPOISON(Arena + start, size);
  return Arena + start;
}

void FreeMem(std::uint8_t* block, std::uint16_t size, Where where) {
  if (block == nullptr && size == 0) return;
  auto& blocks = Blocks();
  const bool inside = block >= Arena && block < Arena + kHeapBytes;
  const auto found = inside ? blocks.find(static_cast<std::size_t>(block - Arena)) : blocks.end();
  if (found == blocks.end() || found->second != size)
    RunError(vpc::exit_status::kInvalidPointer, where);
  VPC_POISON(block, size);
  blocks.erase(found);
}

}  // namespace pc
