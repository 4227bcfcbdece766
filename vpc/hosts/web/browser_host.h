// SPDX-License-Identifier: MIT
// The browser host: the virtual PC inside a web page. The page's script
// (web/site/) owns the canvas, the key events, the sound and the files;
// this host takes from it and hands to it through the entries of
// Module.page, the contract that web/site/page_contract.js writes down.
#pragma once

#include <memory>
#include <string_view>

#include "vpc/capture/screenshot.h"
#include "vpc/core/host.h"

namespace vpc {

// The capture keys write into `capture_folder` of the page's file system,
// from where the page offers each new file as a download.
std::unique_ptr<Host> MakeBrowserHost(std::string_view program_name, Captures& captures,
                                      std::string_view capture_folder);

}  // namespace vpc
