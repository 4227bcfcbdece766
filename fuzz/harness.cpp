// SPDX-License-Identifier: MIT
#include "fuzz/harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "kit/font.h"
#include "vpc/core/machine.h"
#include "vpc/core/terminate_hook.h"
#include "vpc/hosts/host_factories.h"
#include "vpc/pc.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

// Empty until StartHarness sets it, which RemoveScratch relies on.
fs::path& Scratch() {
  static fs::path scratch;
  return scratch;
}

// The throw unwinds from wherever the program stopped to the RunGuarded call that started it.
[[noreturn]] void ThrowEnd(int exit_code) {
  throw ProgramEnded{exit_code};
}

// Runs at exit, where an exception would end the process, so errors go into a code that is
// dropped.
void RemoveScratch() {
  std::error_code ignored;
  if (!Scratch().empty()) fs::remove_all(Scratch(), ignored);
}

fs::path MakeScratch() {
  const fs::path base =
      fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "scrollkit-fuzz-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make a scratch folder");
  return pattern;
}

// Fills the empty heap with blocks of 65535 bytes, then ever smaller ones,
// and gives them back: the bytes that fit, a little less than its size.
std::size_t FillableHeapBytes() {
  // The size is kept because FreeMem needs it along with the address.
  struct Block {
    std::uint8_t* at;
    std::uint16_t size;
  };
  std::vector<Block> blocks;
  std::size_t bytes = 0;
  // The sizes run 65535, 32767, 16383 and so on down to 15; the next half, 7, ends the loop.
  for (std::uint16_t size = 65535; size >= 8; size = static_cast<std::uint16_t>(size / 2)) {
    for (;;) {
      std::uint8_t* block = nullptr;
      // An exit code means that GetMem stopped the program instead of returning, so this size no
      // longer fits and the next smaller one is tried.
      if (RunGuarded([&] { block = pc::GetMem(size); })) break;
      blocks.push_back({block, size});
      bytes += size;
    }
  }
  for (const Block& block : blocks) pc::FreeMem(block.at, block.size);
  return bytes;
}

std::size_t& HeapAtStart() {
  static std::size_t bytes = 0;
  return bytes;
}

}  // namespace

void StartHarness() {
  static bool started = false;
  if (started) return;
  started = true;
  static std::unique_ptr<vpc::Host> host = vpc::MakeHeadlessHost();
  vpc::InstallHost(host.get());
  // Must come before the heap is measured below, because the measuring ends each size with a
  // program stop that has to arrive as an exception.
  vpc::SetTerminateHandler(ThrowEnd);
  Scratch() = MakeScratch();
  // Registered after Scratch() has built its static path, so at exit the folder is removed before
  // that path is destroyed.
  std::atexit(RemoveScratch);
  // Text still buffered goes to the real output before descriptor 1 is redirected.
  std::fflush(stdout);
  const int null_out = open("/dev/null", O_WRONLY);
  if (null_out >= 0) {
    dup2(null_out, 1);
    close(null_out);
  }
  HeapAtStart() = FillableHeapBytes();
}

// Writes to stderr, since standard output is sent to /dev/null. abort skips the atexit handlers,
// so the scratch folder of a finding stays on disk.
void Fail(const std::string& what) {
  std::fprintf(stderr, "FINDING: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

std::size_t HeapCapacity() {
  return HeapAtStart();
}

void AbandonFiles() {
  vpc::AbandonOpenFiles();
}

std::string ScratchPath(std::string_view name) {
  return (Scratch() / std::string(name)).string();
}

void WriteScratchFile(std::string_view name, std::span<const std::uint8_t> bytes) {
  std::ofstream out(Scratch() / std::string(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write scratch file " + std::string(name));
}

// A file that cannot be opened reads as empty.
std::vector<std::uint8_t> ReadScratchFile(std::string_view name) {
  std::ifstream in(Scratch() / std::string(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ScratchFiles() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Scratch())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void ClearScratch() {
  for (const auto& entry : fs::directory_iterator(Scratch())) fs::remove_all(entry.path());
}

void ResetFont() {
  if (RunGuarded([] { FreeFont(); })) Fail("FreeFont stopped the program");
  // Checked before the zero-fill, which would hide a glyph that is still marked as loaded.
  for (const GlyphEntry& entry : FontTable) {
    if (entry.loaded != 0) Fail("FreeFont left a glyph loaded");
  }
  std::memset(FontTable, 0, sizeof FontTable);
  if (FillableHeapBytes() != HeapAtStart()) Fail("heap blocks leaked");
}

}  // namespace fuzz
