// SPDX-License-Identifier: MIT
// A test hook of the end of a program: a harness that runs a program inside
// its own process (a fuzzer) gets control back instead of the process ending.
#pragma once

namespace vpc {

using TerminateHandler = void (*)(int exit_code);

// The handler is called first by every end of a program (Halt, the run-time
// error stop, Ctrl+Break, the runner's stop for lack of keys). A handler that
// throws takes control back; one that returns lets the process end as usual.
// nullptr removes it.
void SetTerminateHandler(TerminateHandler handler);

}  // namespace vpc
