// SPDX-License-Identifier: MIT
// A file that cannot be read as the format it claims; the message says what
// is wrong and where ("line 3: ...", "offset 768: ..."). Callers add the
// file's name in front.
#pragma once

#include <stdexcept>
#include <string>

namespace interchange {

class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void FailAtLine(std::size_t line, const std::string& what) {
  throw FormatError("line " + std::to_string(line) + ": " + what);
}

[[noreturn]] inline void FailAtOffset(std::size_t offset, const std::string& what) {
  throw FormatError("offset " + std::to_string(offset) + ": " + what);
}

}  // namespace interchange
