// SPDX-License-Identifier: MIT
#include "tests/support/snapshot_picture.h"

#include <algorithm>

namespace sktest {

// Rebuilds a machine state from a snapshot, and PictureOf renders that state. The copies run over
// each source vector's full length, so the state's buffers must have room for it.
vpc::MachineState StateOf(const Snapshot& snapshot) {
  vpc::MachineState state;
  state.mode = snapshot.mode;
  std::copy(snapshot.video.begin(), snapshot.video.end(), state.video.begin());
  std::copy(snapshot.dac.begin(), snapshot.dac.end(), state.dac.begin());
  std::copy(snapshot.text.begin(), snapshot.text.end(), state.text.begin());
  return state;
}

vpc::Picture PictureOf(const Snapshot& snapshot, unsigned scale) {
  return vpc::RenderPicture(StateOf(snapshot), scale);
}

}  // namespace sktest
