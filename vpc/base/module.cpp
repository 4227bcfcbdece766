// SPDX-License-Identifier: MIT
#include "vpc/base/module.h"

#include <dlfcn.h>

#include <system_error>

namespace vpc {

namespace fs = std::filesystem;

// Finds the running executable through /proc/self/exe and loads the named module from its folder,
// binding all symbols at once and keeping them private to the handle. If the link cannot be read,
// the bare file name goes to dlopen, which then searches the loader's usual paths.
OpenedModule OpenModuleBesideExecutable(std::string_view file_name) {
  std::error_code unknown;
  const fs::path self = fs::read_symlink("/proc/self/exe", unknown);
  OpenedModule module;
  module.path = (unknown ? fs::path() : self.parent_path()) / file_name;
  module.handle = dlopen(module.path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module.handle == nullptr) {
    // The loader's reason names the file first: callers name it once.
    const char* reason = dlerror();
    module.error = reason != nullptr ? reason : "unknown reason";
    const std::string named = module.path.string() + ": ";
    if (module.error.starts_with(named)) module.error.erase(0, named.size());
  }
  return module;
}

}  // namespace vpc
