// SPDX-License-Identifier: MIT
// The virtual PC's optional parts (the window host, the video recorder) are
// modules beside the running executable, opened only when a run needs one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vpc {

struct OpenedModule {
  std::filesystem::path path;  // where the module was looked for
  void* handle = nullptr;      // null when it could not be opened
  std::string error;           // then: the loader's reason, without the path
};

// Opens FILE_NAME from the running executable's folder, for good: the
// module's code must stay until the process ends.
OpenedModule OpenModuleBesideExecutable(std::string_view file_name);

}  // namespace vpc
