// SPDX-License-Identifier: MIT
#include "tools/shared/output_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tools/shared/failure.h"
#include "vpc/base/atomic_file.h"
#include "vpc/base/exit_status.h"

namespace tools {

namespace {

// Writes the tools' outputs through vpc's atomic files and rethrows their error strings as
// FileFailure. WriteFile handles one file at once, while an OutputBatch holds staged files until
// Commit hands them over as a set. RefuseOutputOntoInput only compares names and files, so it
// protects an input only when called before the writing starts.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// weakly_canonical accepts a path whose last parts do not exist, which an output often is. Each
// failure falls back to tidying the text of the path instead of throwing.
std::filesystem::path ResolvedPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(vpc::ResolveLinks(path), error);
  if (error) return std::filesystem::path(path).lexically_normal();
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal() : canonical;
}

}  // namespace

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::string error;
  if (!vpc::WriteFileAtomically(path, bytes, error)) throw FileFailure(error);
}

void WriteFile(const std::string& path, std::string_view text) {
  WriteFile(path, Bytes(text));
}

// Defined here, where AtomicFile is complete, because destroying the unique_ptr members needs more
// than the header's forward declaration.
OutputBatch::OutputBatch() = default;
OutputBatch::~OutputBatch() = default;

void OutputBatch::Stage(const std::string& path, std::span<const std::uint8_t> bytes) {
  auto file = std::make_unique<vpc::AtomicFile>();
  std::string error;
  if (!file->Open(path, error)) throw FileFailure(error);
  if (!file->Write(bytes))
    throw FileFailure("cannot write " + path + ": " + std::strerror(file->write_error()));
  // Only a fully written file joins the batch; a throw above leaves the earlier staged ones as
  // they were.
  files_.push_back(std::move(file));
}

void OutputBatch::Stage(const std::string& path, std::string_view text) {
  Stage(path, Bytes(text));
}

void OutputBatch::Commit() {
  std::vector<vpc::AtomicFile*> files;
  for (const auto& file : files_) files.push_back(file.get());
  std::string error;
  const bool committed = vpc::CommitTogether(files, error);
  // Emptied before the throw, so the batch holds nothing after either outcome. The raw pointers in
  // the local list dangle from here on.
  files_.clear();
  if (!committed) throw FileFailure(error);
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  // Device and inode also match hard links, whose paths differ. If either stat fails, the resolved
  // paths decide.
  if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0)
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  return ResolvedPath(a) == ResolvedPath(b);
}

void RefuseOutputOntoInput(const std::vector<std::string>& outputs,
                           const std::vector<std::string>& inputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const std::string& output = outputs[i];
    if (output.empty()) continue;
    for (const std::string& input : inputs) {
      if (!input.empty() && IsSameFile(output, input))
        throw Failure(
            "cannot write " + output + ": it is the input " + input + "; name another output",
            vpc::exit_status::kUsage);
    }
    // Looking only at earlier outputs tests each pair once: for a, b, a the clash appears at i =
    // 2, j = 0.
    for (std::size_t j = 0; j < i; ++j) {
      if (!outputs[j].empty() && IsSameFile(output, outputs[j]))
        throw Failure("cannot write " + output + ": it is also the output " + outputs[j] +
                          "; name another output",
                      vpc::exit_status::kUsage);
    }
  }
}

}  // namespace tools
