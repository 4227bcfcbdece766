// SPDX-License-Identifier: MIT
// The one reader of the tools: only a regular file is opened (a folder, FIFO
// or device is refused without blocking, and without opening it), and no more
// is read than the caller says a file of its kind can usefully hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// What a reader expects of a file.
struct InputKind {
  const char* name;       // "a font file": a refusal of a larger file names it
  std::size_t limit;      // the most bytes read
  bool refuse_larger;     // a larger file is refused (else only its first bytes are read)
  const char* limit_why;  // why the limit is what it is, for the refusal ("" for none)
  // What a file of this kind is, for the refusal of one that is not regular
  // ("it is a FIFO; NOTE"); "" says "it is a FIFO, not a regular file".
  const char* regular_note = "";
};

// Any input of the interchange tools, a page of the site, a page picture.
inline constexpr InputKind kAnyInput{"an input", std::size_t{256} << 20, true, ""};

struct InputFile {
  std::vector<std::uint8_t> bytes;  // at most kind.limit of them
  std::uint64_t file_size = 0;      // the whole file's size
};

// The file's bytes. Throws FileFailure naming the path and the reason
// ("cannot open PATH: No such file or directory", "cannot read PATH: it is a
// FIFO, not a regular file", "cannot read PATH: N bytes is more than ...").
InputFile ReadInputFile(const std::string& path, const InputKind& kind);

// The same, only the bytes.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path, const InputKind& kind);

}  // namespace tools
