// SPDX-License-Identifier: MIT
// Every exit status of the pack in one table: the programs' own codes (the
// run-time error numbers among them), the runner's stops and the tools'.
// The virtual PC, the scrollkit tool and the tests all name them from here.
#pragma once

namespace vpc::exit_status {

// ---- A program's own end ----------------------------------------------------
inline constexpr int kOk = 0;
inline constexpr int kBreak = 255;  // Ctrl+Break at a blocking keyboard read

// ---- Run-time errors: the error number is the exit status -------------------
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kNoHandleLeft = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kDiskReadError = 100;   // a short read
inline constexpr int kDiskWriteError = 101;  // a short write, a full disk
inline constexpr int kFileNotOpen = 103;
inline constexpr int kHeapOverflow = 203;
inline constexpr int kInvalidPointer = 204;  // releasing what is not a block

// ---- The host and the runner ------------------------------------------------
inline constexpr int kNoWindow = 1;            // a window host that cannot show anything
inline constexpr int kFileFailed = 1;          // a font tool's file cannot be read, used or written
inline constexpr int kInterchangeFailure = 1;  // a palette, BMFont or sheet tool's failure
inline constexpr int kUsage = 64;              // a bad command line or runner request
inline constexpr int kBadData = 65;            // an input file the tool cannot use
inline constexpr int kSoftware = 70;           // a recorder or tool that cannot do its work
inline constexpr int kCannotCreate = 73;       // an output file is there already and is kept
inline constexpr int kKeysRanOut = 124;        // a headless read found no key left
inline constexpr int kCannotExecute = 126;     // the program could not be started
inline constexpr int kNotFound = 127;          // the program is not built or installed

}  // namespace vpc::exit_status
