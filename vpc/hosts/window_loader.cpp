// SPDX-License-Identifier: MIT
// The window host lives in a module of its own (scrollkit-window.so, beside
// the executable), loaded only when a run wants a window: a headless run
// never loads SDL and the libraries it pulls in.
#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "vpc/core/exit_status.h"
#include "vpc/core/machine.h"
#include "vpc/hosts/host_factories.h"

namespace vpc {

namespace {

namespace fs = std::filesystem;

// The folder of the running executable; empty when it cannot be told.
fs::path ExecutableFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : self.parent_path();
}

[[noreturn]] void CannotLoad(std::string_view program, const std::string& why) {
  std::fprintf(stderr,
               "%.*s: cannot load the window host: %s (run it headless with scrollkit run "
               "--headless)\n",
               static_cast<int>(program.size()), program.data(), why.c_str());
  std::exit(exit_status::kNoWindow);
}

}  // namespace

std::unique_ptr<Host> MakeWindowHost(std::string_view program_name, Captures& captures,
                                     const WindowOptions& options) {
  const fs::path module = ExecutableFolder() / kWindowModule;
  // Never closed: the host's code must stay until the process ends.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) CannotLoad(program_name, dlerror());
  const auto make = reinterpret_cast<WindowHostEntry>(dlsym(handle, kWindowEntry));
  if (make == nullptr) CannotLoad(program_name, module.string() + " has no " + kWindowEntry);
  std::unique_ptr<Host> host;
  make(program_name, captures, options, host);
  if (host == nullptr) CannotLoad(program_name, module.string() + " made no host");
  return host;
}

}  // namespace vpc
