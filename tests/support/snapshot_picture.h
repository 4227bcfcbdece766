// SPDX-License-Identifier: MIT
// A snapshot file of a headless run as the machine state it holds and as
// the picture the screen shows, for comparing with what a window or a
// recording shows.
#pragma once

#include "tests/support/run.h"
#include "vpc/capture/picture.h"
#include "vpc/core/state.h"

namespace sktest {

vpc::MachineState StateOf(const Snapshot& snapshot);
vpc::Picture PictureOf(const Snapshot& snapshot, unsigned scale = 1);

}  // namespace sktest
