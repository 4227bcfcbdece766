// SPDX-License-Identifier: MIT
// A test hook of the file layer: the Nth call of one file operation fails
// with a chosen DOS error, as a failing disk would.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vpc {

enum class FileOp { kOpen, kCreate, kSeek, kRead, kWrite, kEof, kClose };

struct FileFault {
  FileOp op;
  unsigned nth;  // 1-based
  int code;
};

// "OP:N:CODE" with OP one of open, create, seek, read, write, eof, close.
std::optional<FileFault> ParseFileFault(std::string_view text);
void SetFileFault(const FileFault& fault);

}  // namespace vpc
