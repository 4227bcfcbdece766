// SPDX-License-Identifier: MIT
#include "tools/scrollkit/pack.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>

#include "roster_programs.h"

#ifndef SCROLLKIT_INSTALL_BINDIR
// Used only when the build names no folder. InstallPrefix climbs one folder for each part of this
// value, so it must match the place of the installed executable below the prefix.
#define SCROLLKIT_INSTALL_BINDIR "bin"
#endif
#ifndef SCROLLKIT_INSTALL_LIBEXECDIR
#define SCROLLKIT_INSTALL_LIBEXECDIR "libexec"
#endif
#ifndef SCROLLKIT_INSTALL_DATADIR
#define SCROLLKIT_INSTALL_DATADIR "share"
#endif

namespace scrollkit {

namespace fs = std::filesystem;

namespace {

// The names of the roster's programs that `keep` holds for, in its order.
template <bool (*keep)(const roster::Program&)>
constexpr auto NamesWhere() {
  // The size of a std::array must be a constant expression, so the matches are counted once before
  // the names are copied. That works because keep is a template argument; as a function argument
  // it could not be used here.
  constexpr auto count = static_cast<std::size_t>(std::ranges::count_if(roster::kPrograms, keep));
  std::array<std::string_view, count> names{};
  std::size_t next = 0;
  for (const roster::Program& program : roster::kPrograms) {
    if (keep(program)) names[next++] = program.name;
  }
  return names;
}

constexpr bool AnyProgram(const roster::Program&) {
  return true;
}
constexpr bool ADemo(const roster::Program& program) {
  return program.kind == roster::Kind::kDemo;
}
// The tour plays the demos and the text screens, not the editor.
constexpr bool OnTheTour(const roster::Program& program) {
  return program.kind != roster::Kind::kEditor;
}

constexpr auto kPrograms = NamesWhere<AnyProgram>();
constexpr auto kDemos = NamesWhere<ADemo>();
constexpr auto kTour = NamesWhere<OnTheTour>();

// Follows the link to the running executable, so starting it through PATH or a symbolic link still
// gives the real folder. When the link cannot be read, the current folder stands in.
fs::path SelfFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return fs::current_path();
  return self.parent_path();
}

// The install prefix of a `scrollkit` that lives in prefix/bindir.
fs::path InstallPrefix(const fs::path& self_folder) {
  const fs::path bindir(SCROLLKIT_INSTALL_BINDIR);
  // Joining a path with an absolute one keeps only the absolute one, so with "/" as prefix an
  // absolute libexec or data folder is used just as it was configured.
  if (bindir.is_absolute()) return fs::path("/");
  fs::path prefix = self_folder;
  // One step up for each part: with "bin", /usr/local/bin gives /usr/local; with "lib/bin" it
  // would climb two folders.
  for (auto part = bindir.begin(); part != bindir.end(); ++part) prefix = prefix.parent_path();
  return prefix;
}

}  // namespace

std::span<const std::string_view> ProgramNames() {
  return kPrograms;
}
std::span<const std::string_view> DemoNames() {
  return kDemos;
}
std::span<const std::string_view> TourNames() {
  return kTour;
}

bool IsProgram(std::string_view name) {
  return std::find(kPrograms.begin(), kPrograms.end(), name) != kPrograms.end();
}

bool IsDemo(std::string_view name) {
  const auto demos = DemoNames();
  return std::find(demos.begin(), demos.end(), name) != demos.end();
}

std::string ProgramList() {
  std::string list;
  for (std::string_view name : kPrograms) {
    if (!list.empty()) list += ", ";
    list += name;
  }
  return list;
}

std::optional<std::string_view> ProgramFont(std::string_view program) {
  for (const roster::Program& entry : roster::kPrograms) {
    if (entry.name == program && !entry.font.empty()) return entry.font;
  }
  return std::nullopt;
}

std::vector<std::string_view> PackFontNames() {
  std::vector<std::string_view> names;
  for (const roster::Program& entry : roster::kPrograms) {
    // Programs may share a font, so a name is added only the first time it is met.
    if (!entry.font.empty() && std::find(names.begin(), names.end(), entry.font) == names.end()) {
      names.push_back(entry.font);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

PackLayout FindPackLayout() {
  const fs::path self = SelfFolder();
  // A build folder holds the programs and their data files beside scrollkit.
  const bool built_here =
      std::any_of(kPrograms.begin(), kPrograms.end(),
                  [&](std::string_view name) { return fs::exists(self / name); });
  // The same folder twice is also the sign of a build: SiteCandidates compares the two to tell a
  // build from an installed pack.
  if (built_here) return {self, self};
  const fs::path prefix = InstallPrefix(self);
  const fs::path programs = prefix / SCROLLKIT_INSTALL_LIBEXECDIR / "scrollkit";
  // With no installed programs either, the answer is scrollkit's own folder. FindProgram then
  // finds nothing there, and the callers' messages name that folder.
  if (!fs::is_directory(programs)) return {self, self};
  return {programs, prefix / SCROLLKIT_INSTALL_DATADIR / "scrollkit"};
}

std::optional<fs::path> FindProgram(const PackLayout& layout, std::string_view name) {
  const fs::path path = layout.programs / name;
  // A folder can pass the X_OK test too, so the path must be a regular file first.
  if (fs::is_regular_file(path) && access(path.c_str(), X_OK) == 0) return path;
  return std::nullopt;
}

}  // namespace scrollkit
