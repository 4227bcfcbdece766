// SPDX-License-Identifier: MIT
// `scrollkit export` without DOSBox: the same show gives the same bytes, the
// .COM size rule at its very edge, the .EXE, and what is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;

// Runs the export command in a temporary folder and judges it by exit code, messages and the files
// it leaves. The fixture writes a show, exports it and reads the memory figure back from the
// output; the size test computes from that figure which text lengths lie around the .COM limit. A
// parameterised suite then checks refused command lines, each in a fresh folder.
class ExportCommand : public testing::Test {
 protected:
  // A show of simple in the pack's FONT003 with `length` characters of text.
  std::string WriteShow(const std::string& name, std::size_t length) {
    std::string text;
    // The pattern has 15 characters and is cut at any point, so the text has exactly the length
    // asked for. It holds no quote or backslash, so it can stand in the quoted string as it is.
    const std::string pattern = "EXPORT TO DOS! ";
    while (text.size() < length) text += pattern[text.size() % pattern.size()];
    const std::string show =
        "effect = \"simple\"\ntext = \"" + text + "\"\nfont = \"FONT003.GLY\"\n";
    sktest::WriteBytes(dir_ / name, std::vector<std::uint8_t>(show.begin(), show.end()));
    return (dir_ / name).string();
  }
  sktest::RunResult Export(const std::string& input, const std::string& output) {
    return sktest::RunScrollkit({"export", input, "-o", (dir_ / output).string()}, dir_.path());
  }
  // The memory a .COM needs, as export tells it.
  static std::size_t Memory(const std::string& out) {
    std::smatch match;
    // A missing phrase gives 0, which the size test rejects before it calculates with the figure.
    if (!std::regex_search(out, match, std::regex("with its memory ([0-9,]+) of the 65,280")))
      return 0;
    std::string digits = match[1];
    // The commas must go first: stoul stops at the first one and would read "65,280" as 65.
    std::erase(digits, ',');
    return std::stoul(digits);
  }
  sktest::TempDir dir_;
};

TEST_F(ExportCommand, TheSameShowGivesTheSameBytes) {
  const std::string show = WriteShow("same.show", 100);
  ASSERT_EQ(Export(show, "ONE.COM").exit_code, 0);
  ASSERT_EQ(Export(show, "TWO.COM").exit_code, 0);
  ASSERT_EQ(Export("simple", "THREE.COM").exit_code, 0);
  ASSERT_EQ(Export("simple", "FOUR.COM").exit_code, 0);
  EXPECT_EQ(sktest::ReadBytes(dir_ / "ONE.COM"), sktest::ReadBytes(dir_ / "TWO.COM"));
  EXPECT_EQ(sktest::ReadBytes(dir_ / "THREE.COM"), sktest::ReadBytes(dir_ / "FOUR.COM"));
  // Guards against an export that ignores its input, which would pass both comparisons above.
  EXPECT_NE(sktest::ReadBytes(dir_ / "ONE.COM"), sktest::ReadBytes(dir_ / "THREE.COM"));
}

TEST_F(ExportCommand, AComOfExactlyTheLimitIsWrittenAndOneByteMoreIsRefusedOrAnExe) {
  const sktest::RunResult probe = Export(WriteShow("probe.show", 1000), "PROBE.COM");
  ASSERT_EQ(probe.exit_code, 0) << probe.err;
  const std::size_t memory = Memory(probe.out);
  ASSERT_GT(memory, 0u) << probe.out;
  ASSERT_EQ(memory % 16, 0u);
  // The image is whole paragraphs, so 65,280 - memory more characters reach
  // the limit; up to 15 more fill the last paragraph, one more is too many.
  std::size_t edge = 1000 + (65280 - memory);
  std::string over;
  sktest::RunResult refused;
  // Adding whole paragraphs leaves as many free bytes in the last one as the probe had. With 5
  // free, edge to edge + 5 fit and edge + 6 is refused; with 15 free it is edge + 16, the last
  // length tried.
  for (std::size_t length = edge; length < edge + 17; ++length) {
    over = WriteShow("over.show", length);
    refused = Export(over, "OVER.COM");
    if (refused.exit_code != 0) break;
    EXPECT_EQ(Memory(refused.out), 65280u) << refused.out;
    // Without this, the file of an accepted length would still be there when the test checks that
    // the refused export left none.
    fs::remove(dir_ / "OVER.COM");
  }
  // This also fails when no length was refused, as the last exit code is then 0. The 65,296 below
  // is the limit plus one paragraph of 16 bytes.
  EXPECT_EQ(refused.exit_code, 65);
  EXPECT_NE(refused.err.find("OVER.COM"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("65,296 bytes"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("65,280"), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(dir_ / "OVER.COM"));

  // The show that was just refused as a .COM is still in place, so the same input must pass as an
  // .EXE.
  const sktest::RunResult exe = Export(over, "OVER.EXE");
  ASSERT_EQ(exe.exit_code, 0) << exe.err;
  const std::vector<std::uint8_t> bytes = sktest::ReadBytes(dir_ / "OVER.EXE");
  ASSERT_GT(bytes.size(), 32u);
  EXPECT_EQ(bytes[0], 'M');
  EXPECT_EQ(bytes[1], 'Z');
  // Pages and the last page's bytes say the file's own size.
  const std::size_t pages = static_cast<std::size_t>(bytes[4] | bytes[5] << 8);
  // Both header words are little-endian. A remainder of 0 means a full last page: 1,100 bytes are
  // 3 pages with 76 in the last, 1,024 bytes are 2 pages with 0.
  const std::size_t last = static_cast<std::size_t>(bytes[2] | bytes[3] << 8);
  EXPECT_EQ((pages - 1) * 512 + (last == 0 ? 512 : last), bytes.size());
}

TEST_F(ExportCommand, WithoutAnOutputNameTheProgramIsAComWhileItFitsElseAnExe) {
  const std::string small = WriteShow("small.show", 50);
  // Called directly because the Export helper always passes -o.
  ASSERT_EQ(sktest::RunScrollkit({"export", small}, dir_.path()).exit_code, 0);
  EXPECT_TRUE(fs::exists(dir_ / "small.COM"));
  // The text alone is below 65,280 bytes; the test counts on the rest of the program's memory to
  // take it past the limit.
  const std::string large = WriteShow("large.show", 50000);
  ASSERT_EQ(sktest::RunScrollkit({"export", large}, dir_.path()).exit_code, 0);
  EXPECT_TRUE(fs::exists(dir_ / "large.EXE"));
}

struct Refusal {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* says;  // in the first line
  bool one_line;     // and nothing more (a usage error adds where the help is)
};

// GoogleTest finds this overload by the argument's type and prints the row's name instead of its
// raw bytes.
void PrintTo(const Refusal& row, std::ostream* out) {
  *out << row.name;
}

class ExportRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(ExportRefuses, WithOneClearLine) {
  sktest::TempDir dir;
  // These files exist so that a refusal is not merely about a missing file. The lower-case row
  // asks for prog.com, which on a case-sensitive file system is not there, so the name alone must
  // decide.
  sktest::WriteBytes(dir / "PROG.COM", {0xB4, 0x4C, 0xCD, 0x21});
  sktest::WriteBytes(dir / "PROG.EXE", {'M', 'Z'});
  const sktest::RunResult result = sktest::RunScrollkit(GetParam().args, dir.path());
  EXPECT_EQ(result.exit_code, GetParam().status) << result.err;
  // Only the first line is searched; without a newline, find gives npos and substr keeps the whole
  // text.
  EXPECT_NE(result.err.substr(0, result.err.find('\n')).find(GetParam().says), std::string::npos)
      << result.err;
  if (GetParam().one_line) {
    // Exactly one newline means that the message ends its line and nothing follows.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

// The row names become part of the test names, where GoogleTest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportRefuses,
    testing::Values(
        Refusal{"run_com", {"run", "--headless", "PROG.COM"}, 64, "run it in DOSBox", true},
        Refusal{"run_exe", {"run", "PROG.EXE"}, 64, "run it in DOSBox", true},
        Refusal{
            "run_lower_case_com", {"run", "--headless", "prog.com"}, 64, "run it in DOSBox", true},
        Refusal{"effect_not_available",
                {"export", "colwave"},
                64,
                "export of colwave is not available yet",
                true},
        Refusal{"editor", {"export", "glyedit"}, 64, "glyedit is no demo", false},
        Refusal{"other_extension",
                {"export", "simple", "-o", "SIMPLE.BIN"},
                64,
                "NAME.COM or NAME.EXE",
                false}),
    [](const testing::TestParamInfo<Refusal>& row) { return std::string(row.param.name); });

}  // namespace
