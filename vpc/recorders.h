// The runner's recorders: snapshots and events.log (--dump), the picture of
// the last snapshot (--png), the recording of the run (--gif).
#pragma once

#include <memory>
#include <vector>

#include "vpc/machine.h"
#include "vpc/runner_config.h"

namespace vpc {

// The recorders the config asks for. A recorder that cannot start (a dump
// folder that cannot be made) prints why and ends the process with exit 70.
std::vector<std::unique_ptr<Observer>> MakeRecorders(const RunnerConfig& config);

}  // namespace vpc
