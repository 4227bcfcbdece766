// SPDX-License-Identifier: MIT
// simple, frame by frame: the strip scroller's rules seen on the screen, and
// the ways its palette and font files load or stop the program.
#include <gtest/gtest.h>

#include <cctype>

#include "tests/runner/simple_model.h"
#include "tests/runner/support.h"
#include "tests/support/case_names.h"
#include "vpc/base/exit_status.h"

namespace {

using sktest::GlyphRecord;
using sktest::MarkedGlyph;
using sktest::ReadSnapshot;
using sktest::TempDir;
namespace fs = std::filesystem;

// Glyphs of many shapes: short and tall ones (one taller than the strip),
// characters of the text without a glyph ("G", "Y"), so that every rule of
// the feeder shows within a few passes of the text.
std::vector<GlyphRecord> VariedFont() {
  // Heights are picked around the strip's 40 rows: 'I' at 45 runs past the bottom, 'M', ' ' and
  // 'C' fill it exactly, 'L' at 39 leaves one row, and 'P' at 1 leaves nearly all of it. Tests
  // below search this font for short glyphs, so changing sizes can leave them with too few columns
  // to check.
  return {
      MarkedGlyph('H', 6, 12), MarkedGlyph('M', 3, 40), MarkedGlyph('.', 1, 2),
      MarkedGlyph(' ', 2, 40), MarkedGlyph('T', 3, 5),  MarkedGlyph('A', 4, 30),
      MarkedGlyph('I', 1, 45), MarkedGlyph('S', 2, 3),  MarkedGlyph('L', 3, 39),
      MarkedGlyph('P', 2, 1),  MarkedGlyph('E', 3, 20), MarkedGlyph('C', 2, 40),
      MarkedGlyph('R', 3, 7),  MarkedGlyph('O', 2, 36), MarkedGlyph('N', 3, 2),
      MarkedGlyph('U', 1, 38), MarkedGlyph('F', 2, 4),  MarkedGlyph('0', 3, 33),
  };
}

// The default of -1 cannot be mistaken for a clean exit, which the tests expect as 0.
struct SimpleRun {
  int exit_code = -1;
  std::string out;
  fs::path dump;
};

// Runs simple headless for a fixed number of frames, with `dir` as working folder. The dump option
// is the relative name "dump", so the snapshots land in `dir`/dump, the path handed back. A second
// run in the same folder would write to the same place, so tests that compare runs use two
// folders.
SimpleRun RunSimple(const TempDir& dir, int frames, std::vector<std::string> extra = {}) {
  std::vector<std::string> args{"run",    "--headless", "--frames", std::to_string(frames),
                                "--dump", "dump"};
  // Extra options go in before the program's name, so that they reach scrollkit and not simple as
  // arguments of its own.
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back("simple");
  const sktest::RunResult result = sktest::RunScrollkit(args, dir.path());
  return {result.exit_code, result.out, dir / "dump"};
}

// The strip as simple shows it: screen bytes 0..12799.
std::vector<std::uint8_t> ShownStrip(const sktest::Snapshot& frame) {
  // The strip is the top 40 rows of 320 bytes, 12800 in all, so the slice starts at byte 0 and
  // needs no offset.
  return {frame.video.begin(), frame.video.begin() + sktest::kSimpleStripBytes};
}

// Both `row` and `x` count from 0 and are not checked: row 1, x 317 is byte 637. Callers keep row
// below 40 and x below 320.
std::uint8_t At(const std::vector<std::uint8_t>& strip, int row, int x) {
  return strip[static_cast<std::size_t>(row * 320 + x)];
}

// One run and one model serve the whole suite, because a run of 240 frames with its dumps is too
// much to repeat for each test. The tests only read this shared state; one that stepped the model
// or wrote into the folder would change what the others see.
class SimpleExactTest : public testing::Test {
 protected:
  static constexpr int kFrames = 240;
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    // The program and the model must be given the same font, so both take theirs from
    // VariedFont().
    sktest::WriteSimpleFiles(dir_->path(), sktest::TestPalette(),
                             sktest::FontFileBytes(VariedFont()));
    run_ = new SimpleRun(RunSimple(*dir_, kFrames));
    model_ = new sktest::SimpleModel(VariedFont());
    for (int n = 0; n < kFrames; ++n) {
      model_->Frame();
      // A copy is kept after each step because the model holds only its latest strip. Index n is
      // the strip after frame n + 1, hence the `frame - 1` in the lookups below.
      strips_.push_back(model_->strip());
    }
  }
  // The folder goes last, after the run that refers to its dump. The vector is emptied too, so a
  // repeated set-up in the same process would start from index 0 again.
  static void TearDownTestSuite() {
    delete run_;
    delete model_;
    delete dir_;
    strips_.clear();
  }
  // Takes a frame number counted from 1, as in the dump and in FedColumn::frame, and reads the
  // snapshot file anew on each call. That is why the searching tests below stop after a few hits.
  static std::vector<std::uint8_t> Shown(int frame) {
    return ShownStrip(ReadSnapshot(sktest::FrameFile(run_->dump, frame)));
  }
  static const sktest::ModelGlyph& Glyph(char c) { return model_->Glyph(c); }
  // Rows count from 0 but columns from 1, as the feeder counts them, hence the - 1. For 'H', 6
  // wide, row 1 column 2 is pixel 1 * 6 + 2 - 1 = 7. The row must be below the glyph's height, and
  // the gap column, width + 1, has no pixel here.
  static std::uint8_t GlyphPixel(char c, int row, int column) {
    const sktest::ModelGlyph& glyph = Glyph(c);
    return glyph.pixels[static_cast<std::size_t>(row * glyph.width + column - 1)];
  }

  static TempDir* dir_;
  static SimpleRun* run_;
  static sktest::SimpleModel* model_;
  static std::vector<std::vector<std::uint8_t>> strips_;
};

TempDir* SimpleExactTest::dir_ = nullptr;
SimpleRun* SimpleExactTest::run_ = nullptr;
sktest::SimpleModel* SimpleExactTest::model_ = nullptr;
std::vector<std::vector<std::uint8_t>> SimpleExactTest::strips_;

// The assertions inside the loop are fatal on purpose: each strip is built from the one before, so
// after a first difference the later frames would mostly repeat it.
TEST_F(SimpleExactTest, EveryFrameIsTheStripOfTheRules) {
  ASSERT_EQ(run_->exit_code, 0);
  for (int n = 1; n <= kFrames; ++n) {
    const sktest::Snapshot frame = ReadSnapshot(sktest::FrameFile(run_->dump, n));
    ASSERT_EQ(ShownStrip(frame), strips_[static_cast<std::size_t>(n - 1)]) << "frame " << n;
    // Everything from byte 12800 on must still be 0, which catches a tall glyph such as 'I', 45
    // rows high, being drawn past the strip's 40 rows.
    ASSERT_TRUE(std::all_of(frame.video.begin() + sktest::kSimpleStripBytes, frame.video.end(),
                            [](std::uint8_t b) { return b == 0; }))
        << "frame " << n << " wrote below the strip";
  }
}

// The feeder starts out at column 1 of the first character and has moved on by the time it writes,
// so columns 2, 3 and 4 arrive first. Column 1 of 'H' is not seen until the text starts over.
TEST_F(SimpleExactTest, TheFirstFrameIsFedFromColumns2To4OfH) {
  const std::vector<std::uint8_t> strip = Shown(1);
  for (int row = 0; row < 40; ++row) {
    for (int k = 0; k < 3; ++k) {
      // 'H' is 12 rows high: rows 0 to 11 show its pixels at x 317 to 319, and rows 12 to 39 must
      // still be 0.
      const std::uint8_t expected = row < Glyph('H').height ? GlyphPixel('H', row, 2 + k) : 0;
      EXPECT_EQ(At(strip, row, 317 + k), expected) << "row " << row << " column " << 317 + k;
    }
  }
  // Nothing else is drawn yet.
  EXPECT_EQ(std::count(strip.begin(), strip.end(), 0),
            static_cast<std::ptrdiff_t>(strip.size()) - 3 * Glyph('H').height);
}

// After a glyph's last column the feeder gives one more, numbered width + 1, as the space between
// characters. It clears just the rows the glyph covers, so the first row under the glyph must keep
// what the shift left there.
TEST_F(SimpleExactTest, TheGapColumnIsZeroOnTheGlyphsRowsOnly) {
  // A gap column of a short glyph fed where the shift brought something in.
  int checked = 0;
  // The model's record of fed columns is used to find suitable places, and the program's own
  // snapshots are then checked there.
  for (const sktest::FedColumn& fed : model_->fed()) {
    const char c = sktest::kSimpleText[static_cast<std::size_t>(fed.position - 1)];
    const sktest::ModelGlyph& glyph = Glyph(c);
    // Characters without a glyph have no gap to test. Heights of 39 and more are left out because
    // the row under the glyph must lie in the strip and be filled from a further strip row below
    // it.
    if (!glyph.loaded || fed.column != glyph.width + 1 || glyph.height >= 39) continue;
    const std::vector<std::uint8_t>& model = strips_[static_cast<std::size_t>(fed.frame - 1)];
    // If the model has 0 under the glyph, a column cleared too far down would look the same as a
    // right one, so such places prove nothing.
    if (At(model, glyph.height, fed.x) == 0) continue;
    const std::vector<std::uint8_t> strip = Shown(fed.frame);
    for (int row = 0; row < glyph.height; ++row) EXPECT_EQ(At(strip, row, fed.x), 0);
    EXPECT_EQ(At(strip, glyph.height, fed.x), At(model, glyph.height, fed.x));
    EXPECT_NE(At(strip, glyph.height, fed.x), 0);
    if (++checked == 5) break;
  }
  // Guards against a pass with nothing tested: with another font or text the filters above might
  // let no column through.
  EXPECT_EQ(checked, 5) << "the font should give gap columns over shifted-in pixels";
}

// The shift moves the strip 3 bytes towards its start as one run of bytes, with no break at row
// ends. So x 317 of row r is filled from byte (r + 1) * 320, which is x 0 of the next row, and x
// 319 from x 2.
TEST_F(SimpleExactTest, RowsBelowAShortGlyphKeepWhatTheShiftMovedIn) {
  // Row r's last columns receive row r + 1's first columns of the frame before.
  int checked = 0;
  for (const sktest::FedColumn& fed : model_->fed()) {
    // Frame 1 has no snapshot before it to compare with.
    if (fed.frame < 2) continue;
    const char c = sktest::kSimpleText[static_cast<std::size_t>(fed.position - 1)];
    // Characters without a glyph are kept in here, unlike in the gap test: their height is 0, so
    // row 0 is already a row the feeder must leave alone.
    const sktest::ModelGlyph& glyph = Glyph(c);
    if (glyph.height >= 39) continue;
    const int row = std::max(glyph.height, 0);
    const std::vector<std::uint8_t> before = Shown(fed.frame - 1);
    // `fed.x - 317` turns 317, 318 and 319 into columns 0, 1 and 2 of the row below. With a height
    // under 39, row + 1 is at most 39 and so still in the strip.
    const std::uint8_t moved_in = At(before, row + 1, fed.x - 317);
    if (moved_in == 0) continue;
    EXPECT_EQ(At(Shown(fed.frame), row, fed.x), moved_in) << "frame " << fed.frame;
    if (++checked == 5) break;
  }
  EXPECT_EQ(checked, 5);
}

// The text is 87 characters long and positions count from 1, so a step from 87 to 1 marks the
// restart. This time column 1 of 'H' is shown, unlike at the very start.
TEST_F(SimpleExactTest, AfterThe87thCharacterTheTextStartsOverWithColumn1OfH) {
  int starts = 0;
  const sktest::FedColumn* previous = nullptr;
  for (const sktest::FedColumn& fed : model_->fed()) {
    if (previous != nullptr && previous->position == 87 && fed.position == 1) {
      ++starts;
      EXPECT_EQ(fed.column, 1);
      const std::vector<std::uint8_t> strip = Shown(fed.frame);
      for (int row = 0; row < Glyph('H').height; ++row) {
        EXPECT_EQ(At(strip, row, fed.x), GlyphPixel('H', row, 1)) << "row " << row;
      }
    }
    // Keeping a pointer into the list is fine as long as the model is not stepped in this loop,
    // since a growing vector may move its elements.
    previous = &fed;
  }
  // The run feeds 240 * 3 = 720 columns. With width + 1 columns to a glyph, one pass of the text
  // takes a little over 270, so two restarts fit. A shorter run or wider glyphs could break this.
  EXPECT_GE(starts, 2) << "the run should go through the text more than twice";
}

// The key report is asked for through the runner's configuration, so this test starts the program
// with RunWithConfig and not through RunSimple. The file must match byte for byte, line end
// included, so a second key in the buffer would fail as well.
TEST(SimpleKeyTest, TheKeyThatEndsTheLoopStaysInTheBuffer) {
  const TempDir dir;
  sktest::WriteSimpleFiles(dir.path(), sktest::TestPalette(), sktest::FontFileBytes(VariedFont()));
  vpc::RunnerConfig config;
  config.headless = true;
  config.frames = 3;
  config.key_report = (dir / "keys.txt").string();
  const sktest::RunResult result = sktest::RunWithConfig("simple", {}, dir.path(), config);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(sktest::ReadBytes(dir / "keys.txt"),
            (std::vector<std::uint8_t>{'3', '2', ' ', '5', '7', '\n'}));
}

// ---- Loading FONT000.PAL and FONT000.GLY ----------------------------------------

std::vector<std::uint8_t> Font(const std::vector<GlyphRecord>& records) {
  return sktest::FontFileBytes(records);
}

// Works on its own copy, so one font can be cut several ways. `drop` must not exceed the size,
// because the unsigned subtraction would wrap round to a huge length.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t drop) {
  bytes.resize(bytes.size() - drop);
  return bytes;
}

// The added records come last, so for a code that is already present they are the ones that count.
std::vector<GlyphRecord> Plus(std::vector<GlyphRecord> records,
                              const std::vector<GlyphRecord>& more) {
  records.insert(records.end(), more.begin(), more.end());
  return records;
}

// A font without a space, "A" given or not.
std::vector<GlyphRecord> NoSpaceFont(bool with_a) {
  std::vector<GlyphRecord> records;
  for (const GlyphRecord& record : VariedFont()) {
    if (record.code == ' ' || (record.code == 'A' && !with_a)) continue;
    // "A" is given another size, 12 x 16 for 4 x 30, so that the blank space made from it cannot
    // be confused with one sized after the usual "A".
    records.push_back(record.code == 'A' ? MarkedGlyph('A', 12, 16) : record);
  }
  return records;
}

// `error` chooses the branch of the test: 0 means the font loads and the frames are compared with
// a model of `loaded`; anything else is the expected exit status, and `loaded` is then not looked
// at.
struct LoadCase {
  const char* name;
  std::optional<std::vector<std::uint8_t>> palette;  // nullopt: no file
  std::optional<std::vector<std::uint8_t>> font;
  // A run that loads: the glyphs it must end up with.
  std::vector<GlyphRecord> loaded;
  // A run that stops: its error number.
  int error = 0;
};

std::vector<LoadCase> LoadCases() {
  const std::vector<std::uint8_t> palette = sktest::TestPalette();
  // The last record is 'M', 2 x 5: code, width, height and 10 pixels, 13 bytes in all. Dropping 12
  // leaves just its code, 11 its code and width, 10 the three bytes without pixels, and 3 leaves 7
  // of the 10 pixels.
  const std::vector<std::uint8_t> small = Font({MarkedGlyph('H', 3, 4), MarkedGlyph('M', 2, 5)});
  std::vector<std::uint8_t> odd_signature = Font(VariedFont());
  // Overwrites the 20 bytes in front of the first record and leaves the records as they are.
  for (std::size_t i = 0; i < 20; ++i)
    odd_signature[i] = static_cast<std::uint8_t>(0xA5 ^ (i * 29));
  // A file of up to 20 bytes ends before any record could start. That counts as a font without
  // glyphs, not as a read error, even at 0 or 19 bytes.
  const auto empty_file = [](std::size_t size) { return std::vector<std::uint8_t>(size, 0x11); };
  const std::vector<GlyphRecord> none;
  return {
      {"Palette768", palette, Font(VariedFont()), VariedFont()},
      {"Palette1000UsesItsFirst768Bytes", sktest::TestPalette(1000), Font(VariedFont()),
       VariedFont()},
      {"AnySignatureBytes", palette, odd_signature, VariedFont()},
      {"WidthZeroAndHeightZeroRecords", palette,
       Font(Plus(VariedFont(), {MarkedGlyph('M', 0, 7), MarkedGlyph('.', 5, 0)})),
       Plus(VariedFont(), {MarkedGlyph('M', 0, 7), MarkedGlyph('.', 5, 0)})},
      {"ALaterRecordReplacesAnEarlierOne", palette,
       Font(Plus(VariedFont(), {MarkedGlyph('H', 10, 10), MarkedGlyph('H', 8, 12)})),
       Plus(VariedFont(), {MarkedGlyph('H', 10, 10), MarkedGlyph('H', 8, 12)})},
      {"RecordsForCodesWithoutEntryAreSkipped", palette,
       Font(Plus({MarkedGlyph('a', 4, 3), MarkedGlyph(200, 3, 9), MarkedGlyph(0, 2, 2)},
                 VariedFont())),
       VariedFont()},
      {"MissingSpaceGetsTheSizeOfA", palette, Font(NoSpaceFont(true)), NoSpaceFont(true)},
      {"MissingSpaceWithoutAIsZeroByZero", palette, Font(NoSpaceFont(false)), NoSpaceFont(false)},
      {"EmptyFontFile", palette, empty_file(0), none},
      {"NineteenByteFontFile", palette, empty_file(19), none},
      {"TwentyByteFontFile", palette, empty_file(20), none},
      {"Palette767", sktest::TestPalette(767), Font(VariedFont()), none,
       vpc::exit_status::kDiskReadError},
      {"EmptyPalette", std::vector<std::uint8_t>{}, Font(VariedFont()), none,
       vpc::exit_status::kDiskReadError},
      {"NoPaletteFile", std::nullopt, Font(VariedFont()), none, vpc::exit_status::kFileNotFound},
      {"NoFontFile", palette, std::nullopt, none, vpc::exit_status::kFileNotFound},
      {"RecordCutAfterItsCode", palette, Cut(small, 2 + 10), none,
       vpc::exit_status::kDiskReadError},
      {"RecordCutAfterItsWidth", palette, Cut(small, 1 + 10), none,
       vpc::exit_status::kDiskReadError},
      {"RecordCutAfterItsHeight", palette, Cut(small, 10), none, vpc::exit_status::kDiskReadError},
      {"RecordCutInsideItsPixels", palette, Cut(small, 3), none, vpc::exit_status::kDiskReadError},
  };
}

// "Runtime error NNN at SSSS:OOOO." and a line end, and nothing else.
bool IsReportLine(const std::string& out, int error) {
  // The number is padded to three digits, so error 2 reads "002". The finished text is 21
  // characters and fits the buffer with its end mark.
  char head[32];
  std::snprintf(head, sizeof head, "Runtime error %03d at ", error);
  const std::string start(head);
  // The 11 characters after the start are 9 of address, the full stop and the line end. Checking
  // the exact size first keeps the substr calls in range and rules out any further output.
  if (out.size() != start.size() + 11 || out.rfind(start, 0) != 0) return false;
  const std::string address = out.substr(start.size(), 9);
  for (std::size_t i = 0; i < address.size(); ++i) {
    const char c = address[i];
    const bool hex = std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F');
    // Index 4 is the colon between the two groups of four digits; the other places must be hex
    // digits, with capital letters only.
    if (i == 4 ? c != ':' : !hex) return false;
  }
  return out.substr(start.size() + 9) == ".\n";
}

class LoadTest : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadTest, LoadsOrStopsAsTheFilesSay) {
  const LoadCase& load = GetParam();
  const TempDir dir;
  // A case without a value writes no file at all, which is not the same as the empty palette case,
  // where a file of 0 bytes exists.
  if (load.palette) sktest::WriteBytes(dir / "FONT000.PAL", *load.palette);
  if (load.font) sktest::WriteBytes(dir / "FONT000.GLY", *load.font);
  constexpr int kFrames = 120;
  const SimpleRun run = RunSimple(dir, kFrames);
  // A failed load must stop before the first frame is shown, so there is no frame file. The final
  // snapshot, the report line and the last event are what is left to check.
  if (load.error != 0) {
    EXPECT_EQ(run.exit_code, load.error);
    EXPECT_TRUE(IsReportLine(run.out, load.error)) << run.out;
    EXPECT_EQ(ReadSnapshot(run.dump / "final.vga").mode, 19) << "the screen stays in mode 13h";
    EXPECT_FALSE(fs::exists(sktest::FrameFile(run.dump, 1)));
    EXPECT_EQ(sktest::ReadEvents(run.dump).back(), "exit " + std::to_string(load.error));
    return;
  }
  ASSERT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(run.out, "");
  sktest::SimpleModel model(load.loaded);
  for (int n = 1; n <= kFrames; ++n) {
    model.Frame();
    // The model has to step through every frame, since each strip builds on the last, but only
    // frames 1, 40, 80 and 120 are read from disk and compared.
    if (n != 1 && n % 40 != 0) continue;
    const sktest::Snapshot frame = ReadSnapshot(sktest::FrameFile(run.dump, n));
    ASSERT_EQ(ShownStrip(frame), model.strip()) << "frame " << n;
    // The expected palette is the 768-byte one for each case, so the run with 1000 bytes also
    // proves that the rest of its file is ignored.
    ASSERT_EQ(frame.dac, sktest::TestPalette()) << "frame " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, LoadTest, testing::ValuesIn(LoadCases()),
                         [](const testing::TestParamInfo<LoadCase>& param) {
                           // GoogleTest builds the test's name from this, so case names must be
                           // unique and made of letters and digits.
                           return std::string(param.param.name);
                         });

// This compares two runs with each other and needs no model. The whole snapshot files are
// compared, so a difference outside the strip would show as well.
TEST(LoadTest, TwoDifferentSignaturesGiveTheSameFrames) {
  const TempDir plain;
  const TempDir odd;
  std::vector<std::uint8_t> font = Font(VariedFont());
  sktest::WriteSimpleFiles(plain.path(), sktest::TestPalette(), font);
  for (std::size_t i = 0; i < 20; ++i) font[i] = static_cast<std::uint8_t>(i * 13 + 1);
  sktest::WriteSimpleFiles(odd.path(), sktest::TestPalette(), font);
  ASSERT_EQ(RunSimple(plain, 50).exit_code, 0);
  ASSERT_EQ(RunSimple(odd, 50).exit_code, 0);
  EXPECT_EQ(sktest::ReadBytes(sktest::FrameFile(plain / "dump", 50)),
            sktest::ReadBytes(sktest::FrameFile(odd / "dump", 50)));
}

struct FaultCase {
  const char* fault;
  int error;
};

class InjectedFaultTest : public testing::TestWithParam<FaultCase> {};

// The data files are good, so the error can only come from the fault asked for. The same number
// must appear as exit status and in the report line.
TEST_P(InjectedFaultTest, StopsWithTheDosError) {
  const TempDir dir;
  sktest::WriteSimpleFiles(dir.path(), sktest::TestPalette(), Font(VariedFont()));
  const SimpleRun run = RunSimple(dir, 2, {"--inject-fault", GetParam().fault});
  EXPECT_EQ(run.exit_code, GetParam().error);
  char line[40];
  std::snprintf(line, sizeof line, "Runtime error %03d at ", GetParam().error);
  // Only the start of the line is compared here; the form of the address is checked by the loading
  // tests.
  EXPECT_EQ(run.out.rfind(line, 0), 0u) << run.out;
  EXPECT_EQ(ReadSnapshot(run.dump / "final.vga").mode, 19);
}

INSTANTIATE_TEST_SUITE_P(Faults, InjectedFaultTest,
                         testing::Values(FaultCase{"open:1:3", vpc::exit_status::kPathNotFound},
                                         FaultCase{"open:2:5", vpc::exit_status::kAccessDenied},
                                         FaultCase{"open:2:4", vpc::exit_status::kNoHandleLeft}),
                         [](const auto& test_case) {
                           // The fault strings hold colons, which a GoogleTest name may not, so
                           // they go through CaseName first.
                           return sktest::CaseName(test_case.param.fault);
                         });

}  // namespace
