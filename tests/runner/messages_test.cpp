// SPDX-License-Identifier: MIT
// What scrollkit and the programs say when something is wrong, and that they
// change nothing while saying it: out-of-range numbers, unknown words, long
// key lists, a deleted current folder, a key list that runs out, missing data
// files (the program's own report line kept, one line on standard error
// naming the file, the folder and where the pack's copy is), where
// `scrollkit run` runs a program, and `scrollkit font copy`.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <regex>

#include "tests/runner/support.h"
#include "tests/support/bad_files.h"
#include "tests/support/run.h"
#include "vpc/base/exit_status.h"
#include "vpc/runner/runner_config.h"

namespace sktest {
namespace {

using vpc::exit_status::kCannotCreate;
using vpc::exit_status::kFileNotFound;
using vpc::exit_status::kKeysRanOut;
using vpc::exit_status::kOk;
using vpc::exit_status::kSoftware;
using vpc::exit_status::kUsage;

// Runs scrollkit and its programs in temporary folders and checks the exit status, phrases on
// standard error and, in most tests, that the folder is the same afterwards. Many cases are rows
// of Said tables, each run by a fixture that prepares its own kind of folder: furnished, deleted
// or with fonts. The record of a folder is taken after the test has put its own files there and
// before the run, since anything added later counts as a change. Further tests vary which data
// files are present and follow the advice that a message gives.
const std::regex kReportLine(R"(Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\.\n)");

// One row: the arguments for scrollkit and how it must answer. The name becomes the test's name,
// so it must be unique in its table and hold only letters, digits and underscores.
struct Said {
  std::string name;
  std::vector<std::string> args;
  int status;
  std::vector<std::string> err;  // each appears on standard error
};

// GoogleTest finds this overload through the namespace of Said, so both must stay in the same one.
// Without it a failing case would print its parameter as raw bytes.
void PrintTo(const Said& said, std::ostream* os) {
  *os << said.name;
}

std::string SaidName(const testing::TestParamInfo<Said>& param) {
  return param.param.name;
}

// A folder with a file of keys and a font's files, for the cases to use.
void Furnish(const fs::path& dir) {
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before scrollkit is started.
  std::ofstream(dir / "keys.txt") << "Space\n";
  CopyDataFile("FONT000.GLY", dir);
  CopyDataFile("FONT000.PAL", dir);
}

class Refused : public testing::TestWithParam<Said> {};

TEST_P(Refused, SaysWhatIsWrongWithTheStatusAndChangesNothing) {
  const Said& c = GetParam();
  TempDir dir;
  Furnish(dir.path());
  // Taken after Furnish, so the furnished files belong to the state that must be kept.
  const TreeRecord before = RecordTree(dir.path());
  const RunResult result = RunScrollkit(c.args, dir.path());
  EXPECT_EQ(result.exit_code, c.status) << result.err;
  for (const std::string& text : c.err) {
    EXPECT_NE(result.err.find(text), std::string::npos) << "missing \"" << text << "\" in\n"
                                                        << result.err;
  }
  // The refusal has to come before a program fails on its own; a report line on standard output
  // would show that one had been started and had stopped with a runtime error.
  EXPECT_EQ(result.out.find("Runtime error"), std::string::npos) << result.out;
  EXPECT_EQ(TreeDifference(before, RecordTree(dir.path())), "");
}

// Numbers are tried in two ways: twenty nines exceed even 64 bits, while 10000001 fits an int and
// lies one above the limit. Some rows lean on Furnish: KeysTwice names the existing keys.txt, so
// that only the doubled option is wrong, and FontCopyOverAFontHere needs FONT000.GLY to be in the
// way.
const Said kRefusals[] = {
    {"FramesTooBigForAnyNumber",
     {"run", "--headless", "--frames", "99999999999999999999", "--dump", "d", "simple"},
     kUsage,
     {"--frames must be a whole number from 1 to 10000000, not \"99999999999999999999\""}},
    {"FramesOverTheLimit",
     {"run", "--headless", "--frames", "10000001", "simple"},
     kUsage,
     {"--frames must be a whole number from 1 to 10000000"}},
    {"PlayFramesTooBig",
     {"play", "--headless", "--frames", "99999999999999999999"},
     kUsage,
     {"--frames must be a whole number from 1 to 10000000"}},
    {"ScaleTooBigForAnyNumber",
     {"run", "--headless", "--frames", "1", "--scale", "99999999999999999999", "simple"},
     kUsage,
     {"--scale must be a whole number from 1 to 16, not \"99999999999999999999\""}},
    {"UnknownCommand", {"bogus"}, kUsage, {"unknown command \"bogus\"", "run, play", "gallery"}},
    {"UnknownFontCommand",
     {"font", "bogus"},
     kUsage,
     {"unknown font command \"bogus\"", "info, sheet", "copy"}},
    {"KeysTwice",
     {"run", "--headless", "--keys", "a", "--keys-file", "keys.txt", "showtext"},
     kUsage,
     {"--keys or with --keys-file, not both"}},
    {"KeysFileMissing",
     {"run", "--headless", "--keys-file", "nowhere.txt", "showtext"},
     kUsage,
     {"--keys-file nowhere.txt"}},
    {"KeysFileIsAFolder",
     {"run", "--headless", "--keys-file", ".", "showtext"},
     kUsage,
     {"--keys-file .: not a regular file"}},
    {"FontCopyOfNoPackFont",
     {"font", "copy", "NOPE"},
     kUsage,
     {"\"NOPE\" is not a font of the pack", "FONT000, FONT003"}},
    {"FontCopyOverAFontHere",
     {"font", "copy", "FONT000"},
     kCannotCreate,
     {"FONT000.GLY is here already and is kept"}},
};

INSTANTIATE_TEST_SUITE_P(Arguments, Refused, testing::ValuesIn(kRefusals), SaidName);

// Runs scrollkit in `folder` after the folder has been removed.
RunResult RunInDeletedFolder(const fs::path& folder, const std::string& args) {
  // The output files lie beside the folder, not in it, because rmdir removes only an empty folder.
  // For the folder "gone" they are gone.out and gone.err in its parent.
  const fs::path out = folder.parent_path() / (folder.filename().string() + ".out");
  const fs::path err = folder.parent_path() / (folder.filename().string() + ".err");
  // The shell enters the folder, removes it while standing in it, and then becomes scrollkit
  // through exec, which so starts with a current folder that no longer exists. If cd or rmdir
  // fails, the && keeps scrollkit from running. The paths are quoted but args is not: the shell
  // splits it into words, so it must hold plain words only.
  const std::string command = "cd '" + folder.string() + "' && rmdir '" + folder.string() +
                              "' && exec '" + (BuildDir() / "scrollkit").string() + "' " + args +
                              " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
  const int status = std::system(command.c_str());
  RunResult result;
  // A run ended by a signal has no exit status; -1 stands for it and equals no status a table
  // expects, so the test fails.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream o(out), e(err);
  result.out.assign(std::istreambuf_iterator<char>(o), {});
  result.err.assign(std::istreambuf_iterator<char>(e), {});
  return result;
}

class DeletedFolder : public testing::TestWithParam<Said> {};

TEST_P(DeletedFolder, RelativeRecordingPathSaysTheFolderIsGone) {
  const Said& c = GetParam();
  TempDir dir;
  fs::create_directory(dir / "gone");
  std::string args;
  // Joining with spaces is enough because no argument in kDeleted holds a space or a character
  // special to the shell.
  for (const std::string& arg : c.args) args += arg + " ";
  const RunResult result = RunInDeletedFolder(dir / "gone", args);
  EXPECT_EQ(result.exit_code, c.status) << result.err;
  for (const std::string& text : c.err) {
    EXPECT_NE(result.err.find(text), std::string::npos) << result.err;
  }
  // The C++ runtime prints this word when an exception is not caught, and std::filesystem throws
  // when it is asked for a current folder that is gone.
  EXPECT_EQ(result.err.find("terminate"), std::string::npos) << result.err;
  // Only the test's own output files are left.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// All the paths here are relative, so they mean something only together with the current folder.
// The message must repeat the option and the path as they were typed.
const Said kDeleted[] = {
    {"Png",
     {"run", "--headless", "--frames", "2", "--png", "x.png", "simple"},
     kSoftware,
     {"cannot write --png x.png: the current folder no longer exists"}},
    {"Gif",
     {"run", "--headless", "--frames", "2", "--gif", "x.gif", "simple"},
     kSoftware,
     {"cannot write --gif x.gif: the current folder no longer exists"}},
    {"Dump",
     {"run", "--headless", "--frames", "2", "--dump", "d", "simple"},
     kSoftware,
     {"cannot write --dump d: the current folder no longer exists"}},
    {"Gallery",
     {"gallery", "g"},
     kSoftware,
     {"cannot write into g: the current folder no longer exists"}},
};

INSTANTIATE_TEST_SUITE_P(Recordings, DeletedFolder, testing::ValuesIn(kDeleted), SaidName);

// A key list far longer than one environment string holds reaches the
// program whole: its last key ends the run.
TEST(LongKeyList, TwentyThousandKeysReachTheEditor) {
  TempDir dir;
  CopyDataFile("FONT000.GLY", dir.path());
  CopyDataFile("FONT000.PAL", dir.path());
  // Space leaves the help screen, then 10000 pairs of Right and Left follow, and Esc ends the
  // editor: 20002 keys. An even i adds Right after a space and an odd i adds Left after a newline,
  // so the file uses both separators.
  std::string keys = "Space";
  for (int i = 0; i < 20000; ++i) keys += i % 2 == 0 ? " Right" : "\nLeft";
  keys += " Esc";
  std::ofstream(dir / "keys.txt") << keys;
  const TreeRecord before = RecordTree(dir.path());

  const RunResult from_file = RunScrollkit(
      {"run", "--headless", "--keys-file", "keys.txt", "glyedit", "FONT000"}, dir.path());
  // This status shows that the final Esc arrived. Had the list been cut short, the editor would
  // have asked for one more key and the run would have ended with kKeysRanOut.
  EXPECT_EQ(from_file.exit_code, kOk) << from_file.err;
  // The option gets the same keys with spaces alone between them. The text is 5 + 10000 * 11 + 4 =
  // 110009 characters long and travels as one argument, for which Linux allows 131072 bytes, so
  // the number of keys cannot grow much here.
  std::replace(keys.begin(), keys.end(), '\n', ' ');
  const RunResult from_option =
      RunScrollkit({"run", "--headless", "--keys", keys, "glyedit", "FONT000"}, dir.path());
  EXPECT_EQ(from_option.exit_code, kOk) << from_option.err;
  // Moving about and leaving must not write to the font's files in either run.
  EXPECT_EQ(TreeDifference(before, RecordTree(dir.path())), "");
}

class KeysRunOut : public testing::TestWithParam<Said> {};

TEST_P(KeysRunOut, SaysAtWhichRead) {
  const Said& c = GetParam();
  TempDir dir;
  // showtext opens FONT018 and glyedit opens FONT000. With both fonts here, the keys are the only
  // thing a case can run short of.
  CopyDataFile("FONT018.GLY", dir.path());
  CopyDataFile("FONT018.PAL", dir.path());
  CopyDataFile("FONT000.GLY", dir.path());
  CopyDataFile("FONT000.PAL", dir.path());
  const TreeRecord before = RecordTree(dir.path());
  const RunResult result = RunScrollkit(c.args, dir.path());
  EXPECT_EQ(result.exit_code, c.status);
  for (const std::string& text : c.err) {
    EXPECT_NE(result.err.find(text), std::string::npos) << result.err;
  }
  EXPECT_EQ(TreeDifference(before, RecordTree(dir.path())), "");
}

// The messages count reads, not keys, and the two can differ: Space takes 1 read and Down takes 2,
// so a list of 2 keys serves reads 1 to 3 and read 4 is the first to find nothing.
const Said kRunOut[] = {
    {"ShowtextWithoutKeys",
     {"run", "--headless", "showtext"},
     kKeysRanOut,
     {"the key list ran out at keyboard read 1: no keys were given (--keys)"}},
    // The help screen's read, then Down (two reads), then the third read waits.
    {"EditorAfterItsKeys",
     {"run", "--headless", "--keys", "Space Down", "glyedit", "FONT000"},
     kKeysRanOut,
     {"the key list ran out at keyboard read 4: all 2 keys of the list were taken before it"}},
};

INSTANTIATE_TEST_SUITE_P(Programs, KeysRunOut, testing::ValuesIn(kRunOut), SaidName);

// ---- Missing data files and where scrollkit run runs a program --------------

struct Here {
  std::string program;
  // The name without extension; the test adds .GLY and .PAL to get the two files that the program
  // opens.
  std::string font;
  std::vector<std::string> run;  // what ends a headless run normally
};

// showtext waits for a key and gets one; the other programs draw until they are stopped and get a
// frame count. Either way a run that finds its files ends with status 0.
const Here kPrograms[] = {
    {"simple", "FONT000", {"--frames", "2"}},  {"sinestrip", "FONT003", {"--frames", "2"}},
    {"bouncer", "FONT099", {"--frames", "2"}}, {"colwave", "FONT010", {"--frames", "2"}},
    {"flybar", "FONT010", {"--frames", "2"}},  {"bars", "FONT010", {"--frames", "2"}},
    {"water", "FONT005", {"--frames", "2"}},   {"showtext", "FONT018", {"--keys", "Space"}},
};

// The order matters: PlaceName uses the value as an index into its list of names, so a new value
// needs a name at the same position.
enum class Present { kNone, kFontOnly, kPaletteOnly, kBoth };

struct PlaceCase {
  Here program;
  Present present;
};

// Pairs each program with each state of the folder: 8 programs times 4 states give 32 cases.
std::vector<PlaceCase> PlaceCases() {
  std::vector<PlaceCase> cases;
  for (const Here& program : kPrograms) {
    for (const Present present :
         {Present::kNone, Present::kFontOnly, Present::kPaletteOnly, Present::kBoth}) {
      cases.push_back({program, present});
    }
  }
  return cases;
}

void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << c.program.program << " " << static_cast<int>(c.present);
}

class WhereItRuns : public testing::TestWithParam<PlaceCase> {};

// The folder gets none, one or both of the program's files, and the program is then run from it.
// With none it must move to the pack's folder and say so, with both it must run here silently, and
// with only one it must run here and fail on the other.
TEST_P(WhereItRuns, InThePacksFolderOnlyWhenNoneOfItsFilesIsHere) {
  const PlaceCase& c = GetParam();
  TempDir dir;
  const std::string glyph = c.program.font + ".GLY";
  const std::string palette = c.program.font + ".PAL";
  if (c.present == Present::kFontOnly || c.present == Present::kBoth) {
    CopyDataFile(glyph, dir.path());
  }
  if (c.present == Present::kPaletteOnly || c.present == Present::kBoth) {
    CopyDataFile(palette, dir.path());
  }
  const TreeRecord before = RecordTree(dir.path());
  std::vector<std::string> args{"run", "--headless"};
  // The options have to stand before the program's name, because words after the name are the
  // program's own arguments, as FONT000 is for glyedit.
  args.insert(args.end(), c.program.run.begin(), c.program.run.end());
  args.push_back(c.program.program);

  const RunResult result = RunScrollkit(args, dir.path());

  // The message shows the folder with symbolic links resolved, hence fs::canonical; a build folder
  // reached through a link would otherwise not match.
  const std::string moved =
      c.program.program + " runs in the pack's data folder " + fs::canonical(BuildDir()).string();
  switch (c.present) {
    case Present::kNone:
      EXPECT_EQ(result.exit_code, kOk) << result.err;
      EXPECT_NE(result.err.find("no " + glyph + " or " + palette + " here; " + moved),
                std::string::npos)
          << result.err;
      break;
    case Present::kBoth:
      EXPECT_EQ(result.exit_code, kOk) << result.err;
      // Nothing out of the ordinary happened, so standard error must be quite empty, without even
      // a notice about the folder.
      EXPECT_EQ(result.err, "");
      break;
    // Covers the two states with a single file. With FONT000.GLY alone, for example, the message
    // must name FONT000.PAL, and the other way round.
    default: {
      // Runs here exactly as its own executable: the program's error 002.
      const std::string missing = c.present == Present::kFontOnly ? palette : glyph;
      EXPECT_EQ(result.exit_code, kFileNotFound);
      EXPECT_TRUE(std::regex_search(result.out, kReportLine)) << result.out;
      EXPECT_NE(result.err.find(c.program.program + ": cannot open " + missing + " in " +
                                dir.path().string() +
                                ": there is no such file; the program runs here because its "
                                "other data file is here; the pack's copies are in "),
                std::string::npos)
          << result.err;
      // The notice about moving to the pack's folder would contradict the error, which says that
      // the program ran here.
      EXPECT_EQ(result.err.find("runs in the pack's data folder"), std::string::npos);
    }
  }
  // Holds for all four states: even a program that runs to its end here leaves no file behind.
  EXPECT_EQ(TreeDifference(before, RecordTree(dir.path())), "");
}

std::string PlaceName(const testing::TestParamInfo<PlaceCase>& param) {
  // In the order of Present: kNone is 0 and gives "none_here", so the first case is called
  // simple_none_here.
  static const std::array<const char*, 4> kNames = {"none_here", "font_only", "palette_only",
                                                    "both_here"};
  return param.param.program.program + "_" + kNames[static_cast<std::size_t>(param.param.present)];
}

INSTANTIATE_TEST_SUITE_P(Programs, WhereItRuns, testing::ValuesIn(PlaceCases()), PlaceName);

// The editor edits here; a font of the pack that is not here is named with
// the command that copies it, and that command makes both files.
TEST(EditorHere, MissingPackFontNamesTheCopyCommandWhichCopiesIt) {
  TempDir dir;
  // Space leaves the help screen; only after it does the editor look for the font, and the palette
  // is the file it misses first.
  const RunResult missing =
      RunScrollkit({"run", "--headless", "--keys", "Space", "glyedit", "FONT003"}, dir.path());
  EXPECT_EQ(missing.exit_code, kFileNotFound);
  EXPECT_TRUE(std::regex_search(missing.out, kReportLine)) << missing.out;
  EXPECT_NE(missing.err.find("glyedit: cannot open FONT003.PAL in " + dir.path().string() +
                             ": there is no such file; glyedit edits in the current folder; "
                             "'scrollkit font copy FONT003' copies the pack's FONT003.GLY and "
                             "FONT003.PAL here"),
            std::string::npos)
      << missing.err;
  // The failed start must not leave a new, empty font file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 0);

  // From here the test does what the message advised, in the same folder: the editor's second run
  // can succeed only because of these copies.
  const RunResult copied = RunScrollkit({"font", "copy", "FONT003"}, dir.path());
  EXPECT_EQ(copied.exit_code, kOk) << copied.err;
  EXPECT_EQ(ReadBytes(dir / "FONT003.GLY"), ReadBytes(BuildDir() / "FONT003.GLY"));
  EXPECT_EQ(ReadBytes(dir / "FONT003.PAL"), ReadBytes(BuildDir() / "FONT003.PAL"));
  // The same start as before, now with Esc after Space, since the editor gets past opening the
  // font and needs a key to end it.
  const RunResult edited =
      RunScrollkit({"run", "--headless", "--keys", "Space Esc", "glyedit", "FONT003"}, dir.path());
  EXPECT_EQ(edited.exit_code, kOk) << edited.err;
}

TEST(EditorHere, FontCopyOnAFullDiskLeavesNeitherFile) {
  TempDir dir;
  FullDisk disk(dir / "disk");
  // A test disk cannot be set up everywhere; a text in error() then skips the test instead of
  // failing it.
  if (!disk.error().empty()) GTEST_SKIP() << disk.error();
  disk.Fill();
  // Taken after Fill, so whatever takes up the space belongs to the state before the copy.
  const TreeRecord before = RecordTree(dir.path());
  const RunResult result = RunScrollkit({"font", "copy", "FONT000"}, dir / "disk");
  EXPECT_EQ(result.exit_code, kSoftware);
  EXPECT_NE(result.err.find("cannot write FONT000.GLY: No space left on device"), std::string::npos)
      << result.err;
  EXPECT_EQ(TreeDifference(before, RecordTree(dir.path())), "");
}

// A font name given with its extension: a hint before the help screen, and
// the program's own error when it looks for NAME.GLY.PAL.
TEST(EditorHere, NameWithItsExtensionGetsAHint) {
  TempDir dir;
  CopyDataFile("FONT000.GLY", dir.path());
  CopyDataFile("FONT000.PAL", dir.path());
  const RunResult result =
      RunScrollkit({"run", "--headless", "--keys", "Space", "glyedit", "FONT000.GLY"}, dir.path());
  EXPECT_EQ(result.exit_code, kFileNotFound);
  EXPECT_TRUE(std::regex_search(result.out, kReportLine)) << result.out;
  // rfind with position 0 can match only at the very start, so a result of 0 means that standard
  // error begins with the hint. The program's own error may follow it.
  EXPECT_EQ(result.err.rfind("glyedit: give the font's name without its extension: 'glyedit "
                             "FONT000' edits FONT000.GLY with FONT000.PAL",
                             0),
            0u)
      << result.err;
}

// Started by hand (not through scrollkit), a program that misses its data
// file says where its executable's copy is.
TEST(StartedByHand, MissingDataFileNamesTheFolderBesideTheProgram) {
  TempDir dir;
  vpc::RunnerConfig headless;
  // RunWithConfig hands the program its settings without scrollkit in between. Headless with 2
  // frames, the run would end by itself even if the data file were found.
  headless.headless = true;
  headless.frames = 2;
  const RunResult result = RunWithConfig("simple", {}, dir.path(), headless);
  EXPECT_EQ(result.exit_code, kFileNotFound);
  // regex_match asks for the report line and nothing else on standard output, where the tests
  // above only search for it.
  EXPECT_TRUE(std::regex_match(result.out, kReportLine)) << result.out;
  // Compared as a whole, so a second line or any other addition on standard error fails the test.
  EXPECT_EQ(result.err, "simple: cannot open FONT000.PAL in " + dir.path().string() +
                            ": there is no such file; it is in " + BuildDir().string() +
                            " beside the program: run the program there (cd " +
                            BuildDir().string() + " && ./simple), or use 'scrollkit run simple'\n");
}

}  // namespace
}  // namespace sktest
