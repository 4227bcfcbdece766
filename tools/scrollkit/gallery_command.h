// SPDX-License-Identifier: MIT
// `scrollkit gallery DIR`: pictures of the whole pack for the README, made
// headless so that every run gives the same files.
#pragma once

#include <CLI/CLI.hpp>

namespace scrollkit {

void AddGalleryCommand(CLI::App& app);

}  // namespace scrollkit
