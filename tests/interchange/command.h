// SPDX-License-Identifier: MIT
// Runs `scrollkit palette ...` or `scrollkit font ...` in this process, with
// its output captured.
#pragma once

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/command_capture.h"
#include "tools/scrollkit/font_command.h"
#include "tools/scrollkit/font_interchange_command.h"
#include "tools/scrollkit/palette_command.h"

using CommandOutcome = CapturedCommand;

inline CommandOutcome RunScrollkitCommand(const std::vector<std::string>& args) {
  CLI::App app("scrollkit");
  scrollkit::AddFontCommand(app);
  scrollkit::AddFontInterchangeCommands(*app.get_subcommand("font"));
  scrollkit::AddPaletteCommand(app);
  return RunCapturedCommand(app, args);
}

// The names in a folder, sorted: to show that a failed command wrote nothing.
inline std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// A parameterised case's name: the `name` field of its table row.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& row) {
  return row.param.name;
}

// A descriptor as AngelCode's BMFont writes it, with a kerning section: the
// face `face`, one page of `side` x `side` pixels, a space and an 'A' of
// 20x22 pixels at 10,20.
inline std::string BmFontToolDescriptor(std::string_view face, int side) {
  const std::string scale = std::to_string(side);
  return "info face=\"" + std::string(face) +
         "\" size=32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
         "padding=0,0,0,0 spacing=1,1 outline=0\n"
         "common lineHeight=32 base=26 scaleW=" +
         scale + " scaleH=" + scale +
         " pages=1 packed=0 alphaChnl=1 redChnl=0 greenChnl=0 blueChnl=0\n"
         "page id=0 file=\"arial_0.png\"\n"
         "chars count=2\n"
         "char id=32   x=0     y=0     width=0     height=0     xoffset=0     yoffset=26    "
         "xadvance=8     page=0  chnl=15\n"
         "char id=65   x=10    y=20    width=20    height=22    xoffset=-1    yoffset=4     "
         "xadvance=19    page=0  chnl=15\n"
         "kernings count=1\n"
         "kerning first=65  second=32  amount=-2\n";
}
