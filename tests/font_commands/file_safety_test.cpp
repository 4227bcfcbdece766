// SPDX-License-Identifier: MIT
// The tools' writers against hostile files, each row a hostile input and
// the sound result: a temporary name that is already taken (a link, a file,
// a FIFO, a folder), a read-only target, an output that is one of the
// command's inputs, and many writers of the same file or pair at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "tests/font_commands/case_name.h"
#include "tests/font_commands/fixtures.h"
#include "tests/font_commands/tool_run.h"
#include "vpc/base/exit_status.h"

namespace {

namespace fs = std::filesystem;
using fonttest::RunTool;
using fonttest::ToolRun;

// Prepares files in a fresh temporary folder, runs the tool there and checks the exit status, the
// message and what the folder then holds. Five tables each drive one parameterized test: taken
// names, read-only targets, outputs that are inputs, concurrent writers and descriptor pages.
// Where a row needs files of its own it carries a function that makes them, and the test body
// calls it before the run. A refusal is judged by its message and by the files it leaves; three of
// the tests also look for leftover temporary files.
std::string Text(const fs::path& file) {
  const std::vector<std::uint8_t> bytes = sktest::ReadBytes(file);
  return {bytes.begin(), bytes.end()};
}

// Writes the characters alone, with no terminating zero, so Text() later compares equal to the
// same literal.
void WriteText(const fs::path& file, const std::string& text) {
  sktest::WriteBytes(file, {text.begin(), text.end()});
}

// Every name in `folder` that a writer's temporary file takes (".~...").
std::vector<std::string> Temporaries(const fs::path& folder) {
  std::vector<std::string> names;
  // Looks at the folder itself and not into subfolders. The order of entries is unspecified, so
  // callers should test for emptiness or sort first.
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".~")) names.push_back(name);
  }
  return names;
}

// ---- Temporary names: `scrollkit new` writes the show through no fixed name

struct TakenName {
  const char* name;
  std::function<void(const fs::path& dir)> make;   // makes a.show.new
  std::function<void(const fs::path& dir)> check;  // it is as it was
};

// The taken name is the output's name with ".new" added, and each row makes it something that
// hurts a writer in another way: a link leads the bytes into victim.txt, a user's file would be
// overwritten, a FIFO blocks an open for writing until a reader comes, and a folder cannot be
// opened for writing.
const TakenName kTakenNames[] = {
    {"LinkToAnotherFile",
     [](const fs::path& dir) {
       WriteText(dir / "victim.txt", "keep me");
       // The link's target is relative, so it resolves in the link's own folder.
       fs::create_symlink("victim.txt", dir / "a.show.new");
     },
     [](const fs::path& dir) {
       // Both checks are needed: a writer that replaced the link would leave victim.txt intact,
       // and one that wrote through it would leave the link in place.
       EXPECT_TRUE(fs::is_symlink(dir / "a.show.new"));
       EXPECT_EQ(Text(dir / "victim.txt"), "keep me");
     }},
    {"FileOfTheUser", [](const fs::path& dir) { WriteText(dir / "a.show.new", "my notes"); },
     [](const fs::path& dir) { EXPECT_EQ(Text(dir / "a.show.new"), "my notes"); }},
    {"Fifo", [](const fs::path& dir) { ASSERT_EQ(mkfifo((dir / "a.show.new").c_str(), 0644), 0); },
     [](const fs::path& dir) { EXPECT_TRUE(fs::is_fifo(dir / "a.show.new")); }},
    {"EmptyFolder", [](const fs::path& dir) { fs::create_directory(dir / "a.show.new"); },
     [](const fs::path& dir) { EXPECT_TRUE(fs::is_directory(dir / "a.show.new")); }},
};

class TakenTemporaryNameTest : public testing::TestWithParam<TakenName> {};

TEST_P(TakenTemporaryNameTest, NewShowIsWrittenAndTheNameIsLeftAlone) {
  const sktest::TempDir dir;
  GetParam().make(dir.path());
  const ToolRun run = RunTool({"new", "a.show", "--effect", "simple"}, dir.path());
  // Nothing reads the FIFO of that row, so a writer that opened it would wait until the deadline;
  // the check comes first because the exit code of an unfinished run says nothing.
  ASSERT_TRUE(run.finished) << "scrollkit new hung";
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Looks for the effect's name only, which shows that the file has content without pinning the
  // rest of its text.
  EXPECT_NE(Text(dir / "a.show").find("simple"), std::string::npos);
  GetParam().check(dir.path());
  EXPECT_TRUE(Temporaries(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, TakenTemporaryNameTest, testing::ValuesIn(kTakenNames),
                         fonttest::RowName());

// ---- Read-only targets stay, as the shell and the programs keep them -------

struct ReadOnlyCase {
  const char* name;
  std::vector<std::string> args;  // "@" is the read-only target
  const char* target;
};

// No target here is also an input of its command, so the refusal comes from the target's mode and
// not from the input check that the next table covers.
const ReadOnlyCase kReadOnly[] = {
    {"FontCompile", {"font", "compile", "SRC.gly.txt", "-o", "@"}, "OUT.GLY"},
    {"FontDecompile", {"font", "decompile", "GOOD.GLY", "-o", "@"}, "out.gly.txt"},
    {"FontSheet", {"font", "sheet", "GOOD.GLY", "GOOD.PAL", "-o", "@"}, "sheet.png"},
    {"PaletteConvert", {"palette", "convert", "GOOD.PAL", "--bits", "6", "@"}, "out.gpl"},
    {"PaletteShow", {"palette", "show", "GOOD.PAL", "--bits", "6", "-o", "@"}, "swatches.png"},
    {"FontExportDescriptor", {"font", "export", "GOOD.GLY", "GOOD.PAL", "-o", "@"}, "exp.fnt"},
};

class ReadOnlyTargetTest : public testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyTargetTest, IsRefusedAndKept) {
  const sktest::TempDir dir;
  fonttest::MakeGoodFiles(dir.path());
  const fs::path target = dir / GetParam().target;
  WriteText(target, "protected");
  // The text is written first, because mode 0444 would keep an ordinary user from opening the file
  // for writing.
  ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  std::vector<std::string> args = GetParam().args;
  for (std::string& arg : args)
    if (arg == "@") arg = target.string();
  const ToolRun run = RunTool(args, dir.path());
  ASSERT_TRUE(run.finished);
  // A file failure and not a usage error: the command line is sound, but the state of the file
  // forbids the write. Root is not skipped, so the refusal is expected even where the mode bits
  // alone would not stop a write.
  EXPECT_EQ(run.exit_code, vpc::exit_status::kFileFailed) << run.err;
  EXPECT_NE(run.err.find("cannot write " + target.string() + ": it is read-only"),
            std::string::npos)
      << run.err;
  // Replacing a file by a rename needs write permission on the folder only, so mode 0444 does not
  // by itself protect the content.
  EXPECT_EQ(Text(target), "protected");
  EXPECT_TRUE(Temporaries(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyTargetTest, testing::ValuesIn(kReadOnly),
                         fonttest::RowName());

// ---- An output that is one of the inputs is refused before anything is written

struct SelfOutputCase {
  const char* name;
  std::function<void(const fs::path& dir)> prepare;  // beyond the good files
  std::vector<std::string> args;
  const char* said;  // on standard error
};

// Leaves a.fnt and its page picture a_0.png in the folder. ASSERT_EQ needs a function returning
// void, and its failure leaves only this function: the failure is recorded and the calling test
// goes on.
void ExportGood(const fs::path& dir) {
  const ToolRun run = RunTool({"font", "export", "GOOD.GLY", "GOOD.PAL", "-o", "a.fnt"}, dir);
  ASSERT_EQ(run.exit_code, 0) << run.err;
}

// The rows vary how two names come to mean one file: the same word, a "./" in front, a link, and
// inputs the command line does not mention, such as the palette beside the font or the page
// picture named in a.fnt. Comparing the words typed would miss all but the first kind. The message
// quotes the output as typed, so "./GOOD.PAL" stays distinct from the input GOOD.PAL.
const SelfOutputCase kSelfOutputs[] = {
    {"DecompileOntoItsFont",
     nullptr,
     {"font", "decompile", "GOOD.GLY", "-o", "GOOD.GLY"},
     "cannot write GOOD.GLY: it is the input GOOD.GLY"},
    {"DecompilePaletteOutOntoItsPalette",
     nullptr,
     {"font", "decompile", "GOOD.GLY", "GOOD.PAL", "-o", "x.txt", "--palette-out", "./GOOD.PAL"},
     "cannot write ./GOOD.PAL: it is the input GOOD.PAL"},
    {"CompileOntoItsSource",
     nullptr,
     {"font", "compile", "SRC.gly.txt", "-o", "SRC.gly.txt"},
     "cannot write SRC.gly.txt: it is the input SRC.gly.txt"},
    {"SheetThroughALinkToItsPalette",
     [](const fs::path& dir) { fs::create_symlink("GOOD.PAL", dir / "link.png"); },
     {"font", "sheet", "GOOD.GLY", "GOOD.PAL", "-o", "link.png"},
     "cannot write link.png: it is the input GOOD.PAL"},
    {"SheetOntoThePaletteBesideTheFont",
     nullptr,
     {"font", "sheet", "GOOD.GLY", "-o", "GOOD.PAL"},
     "cannot write GOOD.PAL: it is the input GOOD.PAL"},
    {"ImportOntoItsOwnPagePicture",
     ExportGood,
     {"font", "import", "a.fnt", "-o", "a_0.png"},
     "cannot write a_0.png: it is the input a_0.png"},
    {"ImportPairOntoOneFile",
     ExportGood,
     {"font", "import", "a.fnt", "-o", "X.PAL", "--palette-out", "X.PAL"},
     "cannot write X.PAL: it is also the output X.PAL"},
    {"ExportOntoItsFont",
     nullptr,
     {"font", "export", "GOOD.GLY", "GOOD.PAL", "-o", "GOOD.GLY"},
     "cannot write GOOD.GLY: it is the input GOOD.GLY"},
    {"PaletteConvertOntoItself",
     nullptr,
     {"palette", "convert", "GOOD.PAL", "GOOD.PAL"},
     "cannot write GOOD.PAL: it is the input GOOD.PAL"},
    {"PageOntoItsShow",
     [](const fs::path& dir) {
       // Both the site folder and the show exist, so a missing file cannot be what ends this run.
       fs::create_directory(dir / "site");
       WriteText(dir / "site" / "simple.html", "<script>const SCROLLKIT_SHOW = null;</script>");
       WriteText(dir / "a.show", "effect = \"simple\"\ntext = \"HELLO   \"\n");
     },
     {"page", "a.show", "--site", "site", "-o", "a.show"},
     "cannot write a.show: it is the input a.show"},
};

class SelfOutputTest : public testing::TestWithParam<SelfOutputCase> {};

TEST_P(SelfOutputTest, IsRefusedBeforeAnythingIsWritten) {
  const sktest::TempDir dir;
  fonttest::MakeGoodFiles(dir.path());
  // A nullptr in the table becomes an empty std::function, and calling one throws
  // std::bad_function_call.
  if (GetParam().prepare) GetParam().prepare(dir.path());
  // Taken after the row's own preparation, so that those files count as the starting state.
  const auto before = fonttest::Listing(dir.path());
  const ToolRun run = RunTool(GetParam().args, dir.path());
  ASSERT_TRUE(run.finished);
  // A usage error, unlike the read-only case: here the words of the command contradict each other.
  EXPECT_EQ(run.exit_code, vpc::exit_status::kUsage) << run.err;
  EXPECT_NE(run.err.find(GetParam().said), std::string::npos) << run.err;
  EXPECT_EQ(fonttest::Listing(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelfOutputTest, testing::ValuesIn(kSelfOutputs),
                         fonttest::RowName());

// ---- Many writers at once ---------------------------------------------------

std::vector<ToolRun> RunAtOnce(const std::vector<std::vector<std::string>>& commands,
                               const fs::path& dir) {
  // std::launch::async starts each command on a thread of its own. The default policy may put a
  // call off until get(), which would run the commands one after another and leave no race.
  std::vector<std::future<ToolRun>> running;
  for (const auto& args : commands)
    running.push_back(std::async(std::launch::async, [&dir, args] { return RunTool(args, dir); }));
  std::vector<ToolRun> runs;
  // get() waits for its run, so the results keep the order of the commands. The threads hold dir
  // by reference, which works because all of them are waited for before this function returns.
  for (auto& run : running) runs.push_back(run.get());
  return runs;
}

struct RaceCase {
  const char* name;
  int writers;
  bool pair;  // font imports of two fonts with their palettes, else compiles of one source
};

// In the first row the writers produce the same bytes, so only a failed or torn write shows. In
// the second the winner is open, but font and palette must come from the same one.
const RaceCase kRaces[] = {
    {"HundredCompilesOfOneFile", 100, false},
    {"SixImportsOfTwoPairs", 6, true},
};

class ConcurrentWritersTest : public testing::TestWithParam<RaceCase> {};

TEST_P(ConcurrentWritersTest, EverySucceedsAndTheResultIsWhole) {
  const sktest::TempDir dir;
  fonttest::MakeGoodFiles(dir.path());
  std::vector<std::vector<std::string>> commands;
  if (!GetParam().pair) {
    // One run ahead of the race gives the reference, under a name the racing writers do not touch.
    ASSERT_EQ(RunTool({"font", "compile", "SRC.gly.txt", "-o", "ONE.GLY"}, dir.path()).exit_code,
              0);
    for (int i = 0; i < GetParam().writers; ++i)
      commands.push_back({"font", "compile", "SRC.gly.txt", "-o", "out.GLY"});
  } else {
    // Two fonts with palettes of their own, exported, then imported back
    // alone to know each pair.
    sktest::WriteBytes(dir / "OTHER.GLY", sktest::FontFileBytes({{66, 2, 2, {7, 8, 9, 10}}}));
    sktest::WriteBytes(dir / "OTHER.PAL", std::vector<std::uint8_t>(768, 9));
    for (const auto& [font, palette, fnt] : {std::tuple{"GOOD.GLY", "GOOD.PAL", "a.fnt"},
                                             std::tuple{"OTHER.GLY", "OTHER.PAL", "b.fnt"}}) {
      ASSERT_EQ(RunTool({"font", "export", font, palette, "-o", fnt}, dir.path()).exit_code, 0);
    }
    // The references are what import itself writes for each descriptor, so the comparison does not
    // rely on export and import giving back the original bytes.
    for (const char* which : {"a", "b"}) {
      const std::string fnt = std::string(which) + ".fnt";
      ASSERT_EQ(RunTool({"font", "import", fnt, "-o", std::string(which) + ".GLY", "--palette-out",
                         std::string(which) + ".PAL"},
                        dir.path())
                    .exit_code,
                0);
    }
    // If the two fonts or the two palettes were alike, a mixture of the pairs would look like a
    // true pair and pass the final check.
    ASSERT_NE(sktest::ReadBytes(dir / "a.GLY"), sktest::ReadBytes(dir / "b.GLY"));
    ASSERT_NE(sktest::ReadBytes(dir / "a.PAL"), sktest::ReadBytes(dir / "b.PAL"));
    // With 6 writers, turns 0, 2 and 4 import a.fnt and turns 1, 3 and 5 import b.fnt, all onto
    // the same two output names.
    for (int i = 0; i < GetParam().writers; ++i)
      commands.push_back({"font", "import", i % 2 == 0 ? "a.fnt" : "b.fnt", "-o", "X.GLY",
                          "--palette-out", "X.PAL"});
  }
  // RunAtOnce has waited for the last writer before the first check, so the files read below are
  // final. A run whose result was replaced by another must still report success.
  for (const ToolRun& run : RunAtOnce(commands, dir.path())) {
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 0) << run.err;
  }
  if (!GetParam().pair) {
    EXPECT_EQ(sktest::ReadBytes(dir / "out.GLY"), sktest::ReadBytes(dir / "ONE.GLY"));
  } else {
    const auto font = sktest::ReadBytes(dir / "X.GLY");
    const auto palette = sktest::ReadBytes(dir / "X.PAL");
    // Font and palette are matched together: a font from a with a palette from b fails pair_a on
    // the palette and pair_b on the font.
    const bool pair_a =
        font == sktest::ReadBytes(dir / "a.GLY") && palette == sktest::ReadBytes(dir / "a.PAL");
    const bool pair_b =
        font == sktest::ReadBytes(dir / "b.GLY") && palette == sktest::ReadBytes(dir / "b.PAL");
    EXPECT_TRUE(pair_a || pair_b) << "X.GLY and X.PAL are not one pair";
  }
  EXPECT_TRUE(Temporaries(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ConcurrentWritersTest, testing::ValuesIn(kRaces),
                         fonttest::RowName());

// ---- A descriptor's pages: `font import` reads only the pictures beside it

// Moves the exported a.fnt into sub/ and points its page at `page`; `setup`
// then places the picture (or a link to it) where the row wants it.
struct DescriptorPageCase {
  const char* name;
  const char* page;  // the descriptor's page file="..."; "ABS" stands for an absolute name
  std::function<void(const fs::path& dir)> place;
  bool allow;        // --allow-files-outside
  int exit_code;     // 0, or the interchange failure
  const char* said;  // in the message of a refusal
};

// The path is relative to dir, and its folders are made first because a rename does not create
// them. The picture is moved and not copied, so none remains at the old place for the import to
// find.
void MovePicture(const fs::path& dir, const fs::path& to) {
  fs::create_directories((dir / to).parent_path());
  fs::rename(dir / "a_0.png", dir / to);
}

// A relative page name counts from the descriptor's folder, so from sub/ the name "../a_0.png"
// means the picture ExportGood left one level up. In the refused rows that picture does exist, so
// the refusal has to be about where it lies and not about a missing file.
const DescriptorPageCase kDescriptorPages[] = {
    {"BesideIt", "a_0.png", [](const fs::path& dir) { MovePicture(dir, "sub/a_0.png"); }, false, 0,
     ""},
    {"InASubfolder", "pics/a_0.png",
     [](const fs::path& dir) { MovePicture(dir, "sub/pics/a_0.png"); }, false, 0, ""},
    {"UpAndOut", "../a_0.png", nullptr, false, vpc::exit_status::kInterchangeFailure,
     "lies outside"},
    {"Absolute", "ABS", nullptr, false, vpc::exit_status::kInterchangeFailure, "lies outside"},
    {"LinkLeadingOut", "a_0.png",
     [](const fs::path& dir) { fs::create_symlink("../a_0.png", dir / "sub/a_0.png"); }, false,
     vpc::exit_status::kInterchangeFailure, "lies outside"},
    {"UpAndOutAllowed", "../a_0.png", nullptr, true, 0, ""},
};

class DescriptorPageTest : public testing::TestWithParam<DescriptorPageCase> {};

TEST_P(DescriptorPageTest, ImportReadsOnlyPicturesBesideTheDescriptor) {
  const sktest::TempDir dir;
  fonttest::MakeGoodFiles(dir.path());
  ExportGood(dir.path());
  // Has to come before the descriptor is written into sub/ and before a row places its link there.
  fs::create_directory(dir / "sub");
  std::string descriptor = Text(dir / "a.fnt");
  // The absolute name is known only once the temporary folder exists, so the table holds a marker
  // for it.
  const std::string page =
      std::string(GetParam().page) == "ABS" ? (dir / "a_0.png").string() : GetParam().page;
  const std::string::size_type at = descriptor.find("file=\"a_0.png\"");
  // Stops the row if the export writes its page name in another form; replace() at npos would
  // throw std::out_of_range.
  ASSERT_NE(at, std::string::npos) << descriptor;
  descriptor.replace(at, std::string("file=\"a_0.png\"").size(), "file=\"" + page + "\"");
  WriteText(dir / "sub/a.fnt", descriptor);
  if (GetParam().place) GetParam().place(dir.path());
  std::vector<std::string> args{"font",  "import",        "sub/a.fnt", "-o",
                                "X.GLY", "--palette-out", "X.PAL"};
  if (GetParam().allow) args.push_back("--allow-files-outside");
  const ToolRun run = RunTool(args, dir.path());
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, GetParam().exit_code) << run.err;
  if (GetParam().exit_code == 0) {
    // Equal bytes mean that, for this font, the way out through descriptor and picture and back in
    // loses nothing.
    EXPECT_EQ(sktest::ReadBytes(dir / "X.GLY"), sktest::ReadBytes(dir / "GOOD.GLY"));
  } else {
    EXPECT_NE(run.err.find(GetParam().said), std::string::npos) << run.err;
    // The refusal has to name the option that lifts it, the one the UpAndOutAllowed row passes.
    EXPECT_NE(run.err.find("--allow-files-outside"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "X.GLY"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DescriptorPageTest, testing::ValuesIn(kDescriptorPages),
                         fonttest::RowName());

}  // namespace
