// SPDX-License-Identifier: MIT
// `scrollkit page NAME.show`: a show as a page of its own, made from the
// effect's page of the browser site, with the show's text and files inside.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scrollkit {

// The line of an effect's page that a show's page replaces with the show.
inline constexpr std::string_view kShowMarker = "const SCROLLKIT_SHOW = null;";

// Where the site may be: build-web/site beside a build folder, or the
// installed pack's share/scrollkit/site.
std::vector<std::filesystem::path> SiteCandidates();

void AddPageCommand(CLI::App& app);

}  // namespace scrollkit
