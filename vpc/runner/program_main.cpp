// SPDX-License-Identifier: MIT
// The entry point of every program of the pack: boot the virtual PC, run the
// program, end with exit code 0 when it returns.
#include "vpc/pc.h"
#include "vpc/runner/boot.h"

void RunProgram();

int main(int argc, char** argv) {
  vpc::Boot(argc, argv);
  RunProgram();
  pc::Halt(0);
}
