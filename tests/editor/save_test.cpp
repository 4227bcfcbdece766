// SPDX-License-Identifier: MIT
// Alt+S: the font file written back, the beep, and failed saves that leave
// the old file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <iterator>

#include "kit/font.h"
#include "tests/editor/editor_run.h"
#include "vpc/base/exit_status.h"

namespace edtest {
namespace {

// Builds an expected font file by hand: the header that FontFileBytes gives for no records,
// followed by the record bytes as passed. Signed({}) is therefore the bare 20-byte header.
std::vector<std::uint8_t> Signed(const std::vector<std::uint8_t>& records) {
  std::vector<std::uint8_t> bytes = sktest::FontFileBytes({});
  for (const std::uint8_t byte : records) bytes.push_back(byte);
  return bytes;
}

// Cuts the 20-byte header off a complete font file and keeps the rest. The range is valid because
// even a file without records has that header.
std::vector<std::uint8_t> RecordBytes(const std::vector<GlyphRecord>& records) {
  const std::vector<std::uint8_t> file = sktest::FontFileBytes(records);
  return {file.begin() + 20, file.end()};
}

// Input and expected output are raw bytes rather than glyph records, so a case can hold a foreign
// header or a file too short to have one.
struct FileCase {
  std::string name;
  std::vector<std::uint8_t> input;
  std::vector<std::uint8_t> expected;
};
// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as a dump of the struct's bytes.
void PrintTo(const FileCase& c, std::ostream* os) {
  *os << c.name;
}

class EditorSave : public ::testing::TestWithParam<FileCase> {};

// No key between loading and saving changes a pixel, so a difference from the expected bytes comes
// from reading or writing the file. The listing check catches a leftover working file, and the
// last check an altered palette.
TEST_P(EditorSave, WritesSignatureAndLoadedGlyphsInCodeOrder) {
  const FileCase& c = GetParam();
  const Workspace space(c.input);
  const EditorRun run = space.Run("Space Alt+S Esc");
  ASSERT_EQ(run.result.exit_code, 0) << run.result.err << run.result.out;
  EXPECT_EQ(space.FontBytes(), c.expected);
  EXPECT_EQ(space.Listing(), (std::vector<std::string>{"MyFont.GLY", "MyFont.PAL"}));
  EXPECT_EQ(sktest::ReadBytes(space.PaletteFile()), TestPalette());
}

std::vector<FileCase> SaveCases() {
  const std::vector<std::uint8_t> base = sktest::FontFileBytes(BaseFont());
  std::vector<std::uint8_t> foreign = base;
  // Overwrites just the 20 header bytes, with 'a' to 't'; the records behind them stay valid, so
  // the saved file must equal the base file again.
  for (std::size_t i = 0; i < 20; ++i) foreign[i] = static_cast<std::uint8_t>('a' + i);
  std::vector<GlyphRecord> no_space = BaseFont();
  // BaseFont is in ascending code order and starts with the space, so erasing the first record
  // removes exactly that glyph.
  no_space.erase(no_space.begin());
  // 'B' comes twice with different sizes, and codes 100 and 7 lie outside the range the editor
  // keeps. The expected list has the later 'B' (1 x 3), neither stray code, and the order 33, 65,
  // 66.
  const std::vector<GlyphRecord> shuffled = {
      Glyph('B', 2, 1, {1, 2}), Glyph(100, 2, 2, {9, 9, 9, 9}),
      Glyph('A', 1, 2, {3, 4}), Glyph('B', 1, 3, {5, 6, 7}),
      Glyph(7, 0, 0, {}),       Glyph('!', 1, 1, {8})};
  const std::vector<GlyphRecord> sorted = {Glyph('!', 1, 1, {8}), Glyph('A', 1, 2, {3, 4}),
                                           Glyph('B', 1, 3, {5, 6, 7})};
  return {
      {"CanonicalFileIsReproducedByteForByte", base, base},
      {"ForeignSignatureIsReplaced", foreign, base},
      {"FontWithoutSpaceStaysWithout", sktest::FontFileBytes(no_space),
       sktest::FontFileBytes(no_space)},
      // Records in any order, a repeated code, codes without an entry.
      {"RecordsComeBackSortedOnceEachInRange", sktest::FontFileBytes(shuffled),
       Signed(RecordBytes(sorted))},
      {"HeaderOnlyGivesTheSignature", sktest::FontFileBytes({}), Signed({})},
      {"FileShorterThanItsHeaderGivesTheSignature", {1, 2, 3, 4, 5}, Signed({})},
  };
}

// CaseName turns the name field into the test name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EditorSave, ::testing::ValuesIn(SaveCases()), CaseName());

TEST(EditorSaveBeep, SoundsOnceTheFileIsWrittenAndEditingGoesOn) {
  const Workspace space(BaseFont());
  const EditorRun run = space.Run("Space Alt+S F3 Ins Alt+S Esc");
  ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
  // F3 takes the colour from 1 down ten, modulo 256, to 247. The pixel shows that editing still
  // worked after the first save and that the second save wrote it.
  EXPECT_EQ(space.FontBytes(), sktest::FontFileBytes(WithPixel(BaseFont(), 'A', 0, 247)));
  // Each save: the second byte of Alt+S is read, then tone, delay, the
  // retraces of 100 ms, tone off, and the next read.
  std::vector<std::string> beeps;
  // Retrace events are left out so that the comparison does not depend on how many of them fit
  // into the delay.
  for (const std::string& event : run.Events()) {
    if (!event.starts_with("retrace")) beeps.push_back(event);
  }
  // Space and Esc take one read, extended keys two: Space is read 1, Alt+S 2 and 3, F3 4 and 5,
  // Ins 6 and 7, the second Alt+S 8 and 9, Esc 10. A tone before read 3 or read 9 would fail.
  EXPECT_EQ(beeps, (std::vector<std::string>{"read 1", "read 2", "read 3", "tone 10000",
                                             "delay 100", "nosound", "read 4", "read 5", "read 6",
                                             "read 7", "read 8", "read 9", "tone 10000",
                                             "delay 100", "nosound", "read 10", "exit 0"}));
  EXPECT_EQ(run.result.out.find("Runtime error"), std::string::npos);
}

TEST(EditorSaveBeep, SavingTwiceGivesTheSameFile) {
  const Workspace space(BaseFont());
  ASSERT_EQ(space.Run("Space F3 Ins Alt+S Esc").result.exit_code, 0);
  const std::vector<std::uint8_t> once = space.FontBytes();
  // The second run loads what the first one wrote and saves it twice, so both reloading and
  // repeated saving must leave the bytes unchanged.
  ASSERT_EQ(space.Run("Space Alt+S Alt+S Esc").result.exit_code, 0);
  EXPECT_EQ(space.FontBytes(), once);
}

TEST(EditorSaveFile, KeepsThePermissionsOfTheOldFile) {
  const Workspace space(BaseFont());
  // Mode 0640 differs from the 0644 that a newly created file usually gets under umask 022, so a
  // save that loses the old mode shows up.
  fs::permissions(space.FontFile(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(space.Run("Space F3 Ins Alt+S Esc").result.exit_code, 0);
  EXPECT_EQ(space.FontBytes(), sktest::FontFileBytes(WithPixel(BaseFont(), 'A', 0, 247)));
  EXPECT_EQ(fs::status(space.FontFile()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(EditorSaveFile, WritesThroughASymbolicLinkToItsTarget) {
  const Workspace space(BaseFont());
  const fs::path store = space.Root() / "store";
  fs::create_directory(store);
  // The real file has to move away first, because the link takes over its name. The relative
  // target is resolved from the link's own folder, which works as store lies beside work.
  fs::rename(space.FontFile(), store / "Real.GLY");
  fs::create_symlink("../store/Real.GLY", space.FontFile());
  ASSERT_EQ(space.Run("Space F3 Ins Alt+S Esc").result.exit_code, 0);
  // A save that replaced the name itself would leave a regular file here and the old bytes in
  // store.
  EXPECT_TRUE(fs::is_symlink(space.FontFile()));
  EXPECT_EQ(sktest::ReadBytes(store / "Real.GLY"),
            sktest::FontFileBytes(WithPixel(BaseFont(), 'A', 0, 247)));
  EXPECT_EQ(space.Listing(), (std::vector<std::string>{"MyFont.GLY", "MyFont.PAL"}));
  // Counts the entries of store: one means that no working file was left beside the target either.
  EXPECT_EQ(std::distance(fs::directory_iterator(store), fs::directory_iterator()), 1);
}

// ---- Failed saves -------------------------------------------------------------
enum class Obstacle { kNone, kReadOnlyFile, kImmutableFile, kReadOnlyFolder };

// The obstacle is set up on disk before the run, while the fault is passed to the program. The
// code is expected twice, as exit status and as runtime error number.
struct FailureCase {
  std::string name;
  Obstacle obstacle;
  // N counts calls of that operation: "write:5:101" fails the fifth write with 101. With one write
  // for the signature and four per record, that is the last write of the first record; write 29 is
  // 1 + 7 * 4, the last one for BaseFont's seven glyphs.
  std::string fault;  // --inject-fault OP:N:CODE, or empty
  int code;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class EditorSaveFailure : public ::testing::TestWithParam<FailureCase> {};

// True only if the command ran and exited with 0, so a missing tool counts as a failure too.
bool Shell(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

TEST_P(EditorSaveFailure, StopsWithTheErrorAndLeavesTheOldFileAlone) {
  const FailureCase& c = GetParam();
  const Workspace space(BaseFont());
  const std::vector<std::uint8_t> old_file = space.FontBytes();
  const std::string font = space.FontFile().string();
  const std::string work = space.Work().string();
  switch (c.obstacle) {
    case Obstacle::kNone:
      break;
    case Obstacle::kReadOnlyFile:
      // Owner-read stays set because the editor must still load the font and the test must read it
      // afterwards. It need not be undone: deleting a file depends on the folder's permissions.
      fs::permissions(space.FontFile(), fs::perms::owner_read);
      break;
    case Obstacle::kImmutableFile:
      // Setting the flag is itself the probe: where it is refused, the case is skipped before the
      // editor runs.
      if (!Shell("chattr +i '" + font + "' 2>/dev/null")) {
        GTEST_SKIP() << "no immutable files here (needs root and a filesystem that has them)";
      }
      break;
    case Obstacle::kReadOnlyFolder:
      // A folder without its owner-write bit counts as read-only, also for root.
      fs::permissions(space.Work(), fs::perms::owner_read | fs::perms::owner_exec);
      break;
  }
  std::vector<std::string> options;
  if (!c.fault.empty()) options = {"--inject-fault", c.fault};
  const EditorRun run = space.Run("Space F3 Ins Alt+S Esc", options);
  // The obstacles are lifted before the checks, since an immutable file or a read-only folder
  // could keep the temporary folder from being deleted.
  if (c.obstacle == Obstacle::kImmutableFile) Shell("chattr -i '" + font + "'");
  if (c.obstacle == Obstacle::kReadOnlyFolder) fs::permissions(space.Work(), fs::perms::owner_all);

  EXPECT_EQ(run.result.exit_code, c.code) << run.result.err;
  EXPECT_TRUE(EndsWithRuntimeError(run.result.out, c.code)) << run.result.out;
  EXPECT_EQ(space.FontBytes(), old_file);
  // A partly written file under another name would appear here as an extra entry.
  EXPECT_EQ(space.Listing(), (std::vector<std::string>{"MyFont.GLY", "MyFont.PAL"}));
  // No beep, the screen left in graphics mode.
  const std::vector<std::string> events = run.Events();
  for (const std::string& event : events) EXPECT_FALSE(event.starts_with("tone")) << event;
  EXPECT_EQ(events.back(), "exit " + std::to_string(c.code));
  EXPECT_EQ(run.Final().mode, 19);
}

// The file layer counts calls from the start of the run: the palette and the
// font were read with one close each, so the save's close is the third; the
// save's writes are the signature (1) and then four per record.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditorSaveFailure,
    ::testing::Values(
        FailureCase{"ReadOnlyFile", Obstacle::kReadOnlyFile, "", vpc::exit_status::kAccessDenied},
        FailureCase{"ImmutableFile", Obstacle::kImmutableFile, "", vpc::exit_status::kAccessDenied},
        FailureCase{"ReadOnlyFolder", Obstacle::kReadOnlyFolder, "",
                    vpc::exit_status::kAccessDenied},
        FailureCase{"CreateDenied", Obstacle::kNone, "create:1:5", vpc::exit_status::kAccessDenied},
        FailureCase{"DiskFullAtTheSignature", Obstacle::kNone, "write:1:101",
                    vpc::exit_status::kDiskWriteError},
        FailureCase{"DiskFullInFirstRecordPixels", Obstacle::kNone, "write:5:101",
                    vpc::exit_status::kDiskWriteError},
        FailureCase{"DiskFullInLastRecord", Obstacle::kNone, "write:29:101",
                    vpc::exit_status::kDiskWriteError},
        FailureCase{"DiskFullAtClose", Obstacle::kNone, "close:3:101",
                    vpc::exit_status::kDiskWriteError}),
    CaseName());

// ---- A saved font plays in the demos ---------------------------------------
TEST(EditorSavedFont, PlaysInSimple) {
  // "H" leads simple's scroll text; its second column is fed in frame 1.
  std::vector<GlyphRecord> font = {Glyph('H', 4, 4, std::vector<std::uint8_t>(16, 7))};
  // The glyph starts as sixteen pixels of 7, so a 9 can come only from the edit: eight F2 steps
  // from colour 1 give 9, and Right moves to pixel index 1.
  const Workspace space(font);
  // Colour 9 into "H" at column 2, row 1.
  const EditorRun edit = space.Run("Space Home h " + Repeat("F2", 8) + " Right Ins Alt+S Esc");
  ASSERT_EQ(edit.result.exit_code, 0) << edit.result.err;
  ASSERT_EQ(space.FontBytes(), sktest::FontFileBytes(WithPixel(font, 'H', 1, 9)));

  sktest::TempDir demo;
  // The demo gets copies under the names FONT000.GLY and FONT000.PAL in its own working folder,
  // apart from the editor's workspace.
  fs::copy_file(space.FontFile(), demo / "FONT000.GLY");
  fs::copy_file(space.PaletteFile(), demo / "FONT000.PAL");
  const fs::path dump = demo / "dump";
  const sktest::RunResult run = sktest::RunScrollkit(
      {"run", "--headless", "--frames", "3", "--dump", dump.string(), "simple"}, demo.path());
  ASSERT_EQ(run.exit_code, 0) << run.err << run.out;
  const sktest::Snapshot frame = sktest::ReadSnapshot(sktest::FrameFile(dump, 3));
  bool edited = false;
  bool plain = false;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 320; ++x) {
      const std::uint8_t pixel = frame.Pixel(x, y);
      // Besides the two glyph colours only 0 may appear, so a misread record that brings in other
      // values fails at its first stray pixel.
      ASSERT_TRUE(pixel == 0 || pixel == 7 || pixel == 9) << x << "," << y;
      edited = edited || pixel == 9;
      plain = plain || pixel == 7;
    }
  }
  // Both are needed: 9 proves that the edit reached the screen, 7 that the untouched pixels did.
  EXPECT_TRUE(edited);
  EXPECT_TRUE(plain);
}

}  // namespace
}  // namespace edtest
