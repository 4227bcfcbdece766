// SPDX-License-Identifier: MIT
// The window host lives in a module of its own (scrollkit-window.so, beside
// the executable), loaded only when a run wants a window: a headless run
// never loads SDL and the libraries it pulls in.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "vpc/base/exit_status.h"
#include "vpc/base/module.h"
#include "vpc/core/machine.h"
#include "vpc/hosts/host_factories.h"

namespace vpc {

namespace {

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
  const OpenedModule module = OpenModuleBesideExecutable(kWindowModule);
  if (module.handle == nullptr)
    CannotLoad(program_name, module.path.string() + ": " + module.error);
  const auto make = reinterpret_cast<WindowHostEntry>(dlsym(module.handle, kWindowEntry));
  if (make == nullptr) CannotLoad(program_name, module.path.string() + " has no " + kWindowEntry);
  std::unique_ptr<Host> host;
  make(program_name, captures, options, host);
  if (host == nullptr) CannotLoad(program_name, module.path.string() + " made no host");
  return host;
}

}  // namespace vpc
