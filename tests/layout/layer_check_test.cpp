// SPDX-License-Identifier: MIT
// The layer check (check_layers.cmake) on a small tree of its own: a tree
// that keeps the rules passes, and one planted file that breaks a rule (a
// wrong include, a forbidden call in a program) fails it with a message
// naming the file and the fault.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run.h"

#ifndef SCROLLKIT_CMAKE_COMMAND
#error "SCROLLKIT_CMAKE_COMMAND must name cmake"
#endif
#ifndef SCROLLKIT_LAYER_CHECK
#error "SCROLLKIT_LAYER_CHECK must name check_layers.cmake"
#endif

namespace {

namespace fs = std::filesystem;

struct CheckResult {
  int status = -1;
  std::string output;  // standard output and error together
};

void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::trunc);
  out << text;
  ASSERT_TRUE(out.good()) << "cannot write " << file;
}

// A tree whose every file keeps the rules: a demo on the face, a tool on the
// base, the face itself.
void WriteCleanTree(const fs::path& root) {
  WriteText(root / "vpc/pc.h", "#pragma once\n");
  WriteText(root / "vpc/base/exit_status.h", "#pragma once\n");
  WriteText(root / "demos/clean.cpp",
            "#include <cstdint>\n\n#include \"vpc/pc.h\"\n\n"
            "void Show() { pc::Write(\"hello\"); }\n");
  WriteText(root / "tools/scrollkit/clean.cpp", "#include \"vpc/base/exit_status.h\"\n");
}

CheckResult RunCheck(const fs::path& root) {
  const std::string command = std::string("'") + SCROLLKIT_CMAKE_COMMAND + "' -DSOURCE_DIR='" +
                              root.string() + "' -P '" + SCROLLKIT_LAYER_CHECK + "' 2>&1";
  CheckResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(LayerCheck, ACleanTreePasses) {
  const sktest::TempDir tree;
  WriteCleanTree(tree.path());
  const CheckResult result = RunCheck(tree.path());
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("keep the layers' include rules"), std::string::npos)
      << result.output;
}

struct Planted {
  const char* name;
  const char* file;  // relative to the tree
  const char* text;
  const char* fault;  // what the check says; nullptr when the file keeps the rules
};

const Planted kPlanted[] = {
    // Wrong includes: a layer or a tool reaching above what it may use.
    {"DemoIncludesTheMachine", "demos/planted.cpp", "#include \"vpc/core/machine.h\"\n",
     "demos/planted.cpp: includes vpc/core/machine.h"},
    {"BaseIncludesTheCore", "vpc/base/planted.h", "#include \"vpc/core/state.h\"\n",
     "vpc/base/planted.h: includes vpc/core/state.h"},
    {"ToolIncludesAHost", "tools/scrollkit/planted.cpp",
     "#include \"vpc/hosts/host_factories.h\"\n",
     "tools/scrollkit/planted.cpp: includes vpc/hosts/host_factories.h"},
    {"ToolIncludesTheBootCode", "tools/fontlib/planted.cpp", "#include \"vpc/runner/boot.h\"\n",
     "tools/fontlib/planted.cpp: includes vpc/runner/boot.h"},
    {"ToolIncludesTheMachine", "tools/interchange/planted.h", "#include \"vpc/core/machine.h\"\n",
     "tools/interchange/planted.h: includes vpc/core/machine.h"},
    {"ToolOutsideTheTourIncludesTheTourWindow", "tools/scrollkit/planted.cpp",
     "#include \"vpc/hosts/sdl/tour_window.h\"\n",
     "tools/scrollkit/planted.cpp: includes vpc/hosts/sdl/tour_window.h"},
    {"TourIncludesTheHostFactories", "tools/tour/planted.cpp",
     "#include \"vpc/hosts/host_factories.h\"\n",
     "tools/tour/planted.cpp: includes vpc/hosts/host_factories.h"},
    {"TourIncludesSdl", "tools/tour/planted.cpp", "#include <SDL.h>\n",
     "tools/tour/planted.cpp: includes SDL (SDL.h)"},
    {"WebStandInIncludesTheVirtualPc", "web/compat/planted.cpp", "#include \"vpc/base/colour.h\"\n",
     "web/compat/planted.cpp: includes vpc/base/colour.h"},
    // The programs' forbidden list.
    {"DemoCallsFopen", "demos/planted.cpp",
     "void Load() { FILE* file = fopen(\"A.TXT\", \"rb\"); }\n",
     "demos/planted.cpp: calls fopen(), but a program reaches the PC through vpc/pc.h only"},
    {"DemoIncludesCstdio", "demos/planted.cpp", "#include <cstdio>\n",
     "demos/planted.cpp: includes <cstdio>"},
    {"KitCallsStdGetenv", "kit/planted.cpp", "const char* home = std::getenv(\"HOME\");\n",
     "kit/planted.cpp: calls getenv()"},
    {"EditorCallsExit", "editor/planted.cpp", "void Quit() { exit(1); }\n",
     "editor/planted.cpp: calls exit()"},
    {"DemoCallsGlobalMalloc", "demos/planted.h", "void* block = ::malloc(16);\n",
     "demos/planted.h: calls malloc()"},
    {"DemoCallsPrintf", "demos/planted.cpp", "void Say() { printf(\"hi\\n\"); }\n",
     "demos/planted.cpp: calls printf()"},
    // What keeps the rules.
    {"TourIncludesItsLink", "tools/tour/planted.cpp", "#include \"vpc/hosts/tour/tour_link.h\"\n",
     nullptr},
    {"ToolCallsFopen", "tools/scrollkit/planted.cpp", "std::FILE* f = std::fopen(\"x\", \"r\");\n",
     nullptr},
    {"TestIncludesTheMachine", "tests/core/planted.cpp", "#include \"vpc/core/machine.h\"\n",
     nullptr},
    {"DemoNamesFopenInAComment", "demos/planted.cpp",
     "void Load() { pc::OpenFile(File, \"A.TXT\"); }  // never fopen() here\n", nullptr},
    {"DemoCallsAMemberNamedFree", "demos/planted.cpp", "void Drop() { Pool.free(0); }\n", nullptr},
};

class PlantedFile : public testing::TestWithParam<Planted> {};

TEST_P(PlantedFile, BreaksTheRulesOrKeepsThem) {
  const Planted& planted = GetParam();
  const sktest::TempDir tree;
  WriteCleanTree(tree.path());
  WriteText(tree.path() / planted.file, planted.text);
  const CheckResult result = RunCheck(tree.path());
  if (planted.fault == nullptr) {
    EXPECT_EQ(result.status, 0) << result.output;
  } else {
    EXPECT_NE(result.status, 0) << result.output;
    EXPECT_NE(result.output.find(planted.fault), std::string::npos) << result.output;
    // Only the planted file is named: the clean tree's own files pass.
    EXPECT_EQ(result.output.find("clean.cpp"), std::string::npos) << result.output;
  }
}

std::string PlantedName(const testing::TestParamInfo<Planted>& row) {
  return row.param.name;
}

INSTANTIATE_TEST_SUITE_P(Files, PlantedFile, testing::ValuesIn(kPlanted), PlantedName);

}  // namespace
