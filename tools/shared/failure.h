// SPDX-License-Identifier: MIT
// The one failure of the tools' libraries and commands: a message that names
// the file and the reason, and the exit status scrollkit ends with. The
// scrollkit tool catches it once, writes "scrollkit[ COMMAND]: MESSAGE" (and
// a hint line, for a mistake on the command line) and exits with the status.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "vpc/base/exit_status.h"

namespace tools {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message, int status = vpc::exit_status::kFileFailed)
      : std::runtime_error(message), status_(status) {}

  int status() const noexcept { return status_; }

  // A second line after the message, such as where the options are told.
  const std::string& hint() const noexcept { return hint_; }
  Failure& WithHint(std::string hint) {
    hint_ = std::move(hint);
    return *this;
  }

  // The command that speaks ("font" gives "scrollkit font: ..."); unset, the
  // command the failure passes through names itself.
  const std::optional<std::string>& speaker() const noexcept { return speaker_; }
  Failure& SpokenBy(std::string command) {
    speaker_ = std::move(command);
    return *this;
  }

 private:
  int status_;
  std::string hint_;
  std::optional<std::string> speaker_;
};

// A file that cannot be read or written: "cannot open PATH: REASON",
// "cannot read PATH: REASON", "cannot write PATH: REASON".
class FileFailure : public Failure {
 public:
  using Failure::Failure;
};

// An end with `status` and no message at all: the reason has been told
// already (a program's own exit status, passed on).
inline Failure SilentStop(int status) {
  return Failure("", status);
}

}  // namespace tools
