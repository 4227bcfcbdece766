// SPDX-License-Identifier: MIT
// Stands in for a demo in the tour tests: copied under a demo's name beside a
// copy of scrollkit, it notes that it ran and leaves the keys of the file
// KEYS-NAME (if any) as its unread keys; STATUS-NAME gives its exit status.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "vpc/runner/runner_config.h"

namespace fs = std::filesystem;

int main(int, char** argv) {
  const std::string name = fs::path(argv[0]).filename().string();
  const char* request = std::getenv(vpc::kRunnerVariable);
  std::string error;
  const std::optional<vpc::RunnerConfig> config =
      request != nullptr ? vpc::DecodeRunnerConfig(request, error) : std::nullopt;
  if (!config) {
    std::cerr << name << ": no runner request " << error << "\n";
    return 99;
  }
  std::ofstream("played.log", std::ios::app)
      << name << " " << fs::current_path().string() << " headless=" << config->headless
      << " frames=" << config->frames << "\n";
  std::ofstream report(config->key_report, std::ios::trunc);
  if (std::ifstream keys("KEYS-" + name); keys) report << keys.rdbuf();
  int status = 0;
  if (std::ifstream given("STATUS-" + name); given) given >> status;
  return status;
}
