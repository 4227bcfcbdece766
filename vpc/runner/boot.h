// SPDX-License-Identifier: MIT
// Start-up of a program process: reads the runner's request, picks the host,
// installs the recorders.
#pragma once

namespace vpc {

void Boot(int argc, char** argv);

}  // namespace vpc
