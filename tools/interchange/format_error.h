// SPDX-License-Identifier: MIT
// A file that cannot be read as the format it claims; the message says what
// is wrong and where ("line 3: ...", "offset 768: ..."). Callers add the
// file's name in front. Both are kinds of the tools' one failure
// (tools/shared/failure.h).
#pragma once

#include <string>

#include "tools/shared/failure.h"

namespace interchange {

class FormatError : public tools::Failure {
 public:
  explicit FormatError(const std::string& message)
      : tools::Failure(message, vpc::exit_status::kInterchangeFailure) {}
};

// A file that cannot be read or written; the message names it and the
// reason. The tools' one reader and writer throw it.
using FileError = tools::FileFailure;

[[noreturn]] inline void FailAtLine(std::size_t line, const std::string& what) {
  throw FormatError("line " + std::to_string(line) + ": " + what);
}

[[noreturn]] inline void FailAtOffset(std::size_t offset, const std::string& what) {
  throw FormatError("offset " + std::to_string(offset) + ": " + what);
}

}  // namespace interchange
