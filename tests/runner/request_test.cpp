// SPDX-License-Identifier: MIT
// The runner's request as text: every field travels and comes back as it
// was; a request that the encoder did not make is refused with the field
// named.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/runner/support.h"
#include "vpc/base/exit_status.h"
#include "vpc/runner/runner_config.h"

namespace {

// Checks the text form of vpc::RunnerConfig from both sides. Rows of FieldCase each set one field,
// send the config through EncodeRunnerConfig and DecodeRunnerConfig, and compare the result with
// what was sent; rows of RefusedCase hand the decoder malformed text and expect an exact error.
// The FieldCase table is also held against RunnerRequestFieldNames, so a field added to the
// request without a row here fails a test. The last test takes the environment's way instead: it
// starts a real program with a bad request in its variable.
struct FieldCase {
  // Serves three ends: the name searched for in the encoded text, the name expected in errors, and
  // the suffix of the gtest name, which may hold only letters, digits and underscores.
  std::string name;
  std::function<void(vpc::RunnerConfig&)> set;  // a value other than the default
  std::function<bool(const vpc::RunnerConfig&, const vpc::RunnerConfig&)> same;
};

// Get stays a template parameter because the getters return different types: bool, numbers,
// strings, vectors. The result needs only ==, and the std::function in FieldCase hides the type so
// that all rows fit one vector.
template <typename Get>
FieldCase Field(std::string name, std::function<void(vpc::RunnerConfig&)> set, Get get) {
  return {
      std::move(name), std::move(set),
      [get](const vpc::RunnerConfig& a, const vpc::RunnerConfig& b) { return get(a) == get(b); }};
}

// Bytes that the request's own punctuation uses, and every other byte.
std::string AwkwardText() {
  std::string text = "a=b;c,d.e ";
  // The counter is an int because an 8-bit one would wrap before 256 and the loop would not end.
  // The result is 266 bytes long with a NUL at index 10, so it must be handled by length and not
  // as a C string.
  for (int byte = 0; byte < 256; ++byte) text.push_back(static_cast<char>(byte));
  return text;
}

// The order of the rows matters: EveryFieldHasACaseAbove compares their names one by one with the
// encoder's own list. A new field goes at the same place in both.
std::vector<FieldCase> FieldCases() {
  using Config = vpc::RunnerConfig;
  // The setters capture this by value, since they run long after this function has returned.
  const std::string text = AwkwardText();
  return {
      Field(
          "headless", [](Config& c) { c.headless = true; },
          [](const Config& c) { return c.headless; }),
      Field(
          "frames", [](Config& c) { c.frames = 18446744073709551615u; },
          [](const Config& c) { return c.frames; }),
      Field(
          "scale", [](Config& c) { c.recording.scale = 7; },
          [](const Config& c) { return c.recording.scale; }),
      Field(
          "keys",
          [](Config& c) {
            // The second key takes both numbers to 255, the top of a byte; the refused row
            // key_past_a_byte tries 256. The third is the one with its flag set.
            c.keys = {{0, 59, false}, {255, 255, false}, {3, 70, true}, {'a', 30, false}};
          },
          [](const Config& c) { return c.keys; }),
      Field(
          "dump", [text](Config& c) { c.recording.dump_dir = text; },
          [](const Config& c) { return c.recording.dump_dir; }),
      Field(
          "png", [text](Config& c) { c.recording.png_file = text; },
          [](const Config& c) { return c.recording.png_file; }),
      Field(
          "gif", [text](Config& c) { c.recording.gif_file = text; },
          [](const Config& c) { return c.recording.gif_file; }),
      Field(
          "video", [text](Config& c) { c.recording.video_file = text; },
          [](const Config& c) { return c.recording.video_file; }),
      Field(
          "vfps", [](Config& c) { c.recording.video_fps = 30; },
          [](const Config& c) { return c.recording.video_fps; }),
      Field(
          "lossless", [](Config& c) { c.recording.video_lossless = true; },
          [](const Config& c) { return c.recording.video_lossless; }),
      Field(
          "report", [text](Config& c) { c.key_report = text; },
          [](const Config& c) { return c.key_report; }),
      Field(
          "fault", [](Config& c) { c.file_fault = "open:2:5"; },
          [](const Config& c) { return c.file_fault; }),
      Field(
          "capture", [text](Config& c) { c.capture_dir = text; },
          [](const Config& c) { return c.capture_dir; }),
      Field(
          "hint", [text](Config& c) { c.missing_file_hint = text; },
          [](const Config& c) { return c.missing_file_hint; }),
      Field(
          "lines",
          [text](Config& c) {
            c.show.has_text = true;
            // The empty line stands between two others, so losing it would leave two lines instead
            // of three and the comparison would fail.
            c.show.text_lines = {text, "", "X"};
          },
          [](const Config& c) { return c.show; }),
      Field(
          "font", [text](Config& c) { c.show.font_file = text; },
          [](const Config& c) { return c.show.font_file; }),
      Field(
          "palette", [text](Config& c) { c.show.palette_file = text; },
          [](const Config& c) { return c.show.palette_file; }),
      Field(
          "stats", [text](Config& c) { c.stats_file = text; },
          [](const Config& c) { return c.stats_file; }),
      Field(
          "integer", [](Config& c) { c.integer_scale = true; },
          [](const Config& c) { return c.integer_scale; }),
      Field(
          "verbose", [](Config& c) { c.verbose = true; },
          [](const Config& c) { return c.verbose; }),
      Field(
          "tour",
          [](Config& c) {
            c.tour_socket = 3;
            c.tour_screen = 0;
            // The largest 32-bit int, with 0 in the member before it, covers both ends of the
            // accepted range; the refused row tour_negative tries -1.
            c.tour_bell = 2147483647;
          },
          [](const Config& c) {
            // Three members travel as one field, so they are compared together; one of them lost
            // or swapped makes the vectors differ.
            return std::vector<int>{c.tour_socket, c.tour_screen, c.tour_bell};
          }),
      Field(
          "window",
          [](Config& c) {
            // Width and height differ, so a decoder that swapped them would be caught.
            c.window_width = 1280;
            c.window_height = 960;
          },
          [](const Config& c) {
            return std::vector<int>{c.window_width, c.window_height};
          }),
      Field(
          "fullscreen", [](Config& c) { c.fullscreen = true; },
          [](const Config& c) { return c.fullscreen; }),
  };
}

class RequestFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(RequestFieldTest, ComesBackAsItWasSent) {
  const FieldCase& field = GetParam();
  vpc::RunnerConfig sent;
  field.set(sent);
  const std::string text = vpc::EncodeRunnerConfig(sent);
  // Guards the row itself: a setter that stored the default value would pass the comparison below
  // without testing anything.
  EXPECT_NE(text, vpc::EncodeRunnerConfig({})) << "setting " << field.name << " changes nothing";
  EXPECT_NE(text.find(field.name + "="), std::string::npos) << text;
  std::string error;
  const std::optional<vpc::RunnerConfig> received = vpc::DecodeRunnerConfig(text, error);
  ASSERT_TRUE(received.has_value()) << error;
  // The row's own comparison shows that the value arrived; the second encoding below covers the
  // fields that this row does not look at.
  EXPECT_TRUE(field.same(*received, sent));
  // Nothing else moved: the whole request reads the same again.
  EXPECT_EQ(vpc::EncodeRunnerConfig(*received), text);
}

// Cuts the field's own row out of a good request and appends it again. The copy is well formed, so
// the repetition is the only reason left to refuse it.
TEST_P(RequestFieldTest, GivenTwiceIsRefused) {
  const FieldCase& field = GetParam();
  vpc::RunnerConfig sent;
  field.set(sent);
  const std::string text = vpc::EncodeRunnerConfig(sent);
  const std::size_t at = text.find(field.name + "=");
  ASSERT_NE(at, std::string::npos);
  // Takes the row up to and including its semicolon: for a row "scale=7;" found at 0, the
  // semicolon is at 7 and the length is 8. This relies on the encoder never writing a raw
  // semicolon inside a value, though AwkwardText contains one.
  const std::string row = text.substr(at, text.find(';', at) + 1 - at);
  std::string error;
  EXPECT_FALSE(vpc::DecodeRunnerConfig(text + row, error).has_value());
  EXPECT_EQ(error, "field " + field.name + " given twice");
}

INSTANTIATE_TEST_SUITE_P(EveryField, RequestFieldTest, testing::ValuesIn(FieldCases()),
                         [](const auto& test_case) { return test_case.param.name; });

TEST(RequestTableTest, EveryFieldHasACaseAbove) {
  std::vector<std::string> cased;
  for (const FieldCase& field : FieldCases()) cased.push_back(field.name);
  std::vector<std::string> table;
  // The table gives string_views; they are copied into strings so that both sides of the
  // comparison have the same type.
  for (const std::string_view name : vpc::RunnerRequestFieldNames()) table.emplace_back(name);
  EXPECT_EQ(cased, table);
}

TEST(RequestTableTest, TheDefaultRequestLeavesOutTheShowAndTheTour) {
  const std::string text = vpc::EncodeRunnerConfig({});
  EXPECT_EQ(text.find("lines="), std::string::npos) << text;
  EXPECT_EQ(text.find("tour="), std::string::npos) << text;
  EXPECT_EQ(text.find("window="), std::string::npos) << text;
  EXPECT_EQ(text.find("fullscreen="), std::string::npos) << text;
  std::string error;
  // What is left out must come back as the default, so the decoder starts from a default config
  // and not from zeros: tour_socket has to read -1.
  const std::optional<vpc::RunnerConfig> received = vpc::DecodeRunnerConfig(text, error);
  ASSERT_TRUE(received.has_value()) << error;
  EXPECT_FALSE(received->show.has_text);
  EXPECT_EQ(received->tour_socket, -1);
  // A request with no fields at all is valid too.
  EXPECT_EQ(vpc::DecodeRunnerConfig("", error).has_value(), true) << error;
}

struct RefusedCase {
  std::string name;
  std::string request;
  // The whole message, compared for equality; a change of wording in the decoder has to be made
  // here as well.
  std::string error;
};

class RefusedRequestTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedRequestTest, NamesTheField) {
  std::string error;
  EXPECT_FALSE(vpc::DecodeRunnerConfig(GetParam().request, error).has_value());
  EXPECT_EQ(error, GetParam().error);
}

// Each row breaks one rule and keeps the rest of its request valid. The number in number_too_big
// is one more than the largest that the frames row above sends. An unknown name of 100 characters
// is cut to 40 and three dots, which bounds the message. In window_of_zero, 0x960 is a width of 0
// and a height of 960, not a hexadecimal number. QUJD is a complete base64 group, so only its
// comma is missing.
INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedRequestTest,
    testing::Values(RefusedCase{"unknown_name", "headless=1;colour=3;", "unknown field colour"},
                    RefusedCase{"name_in_capitals", "HEADLESS=1;", "unknown field HEADLESS"},
                    RefusedCase{"empty_name", "=1;", "unknown field "},
                    RefusedCase{"a_long_unknown_name", std::string(100, 'x') + "=1;",
                                "unknown field " + std::string(40, 'x') + "..."},
                    RefusedCase{"unterminated", "headless=1;frames=5", "unterminated field frames"},
                    RefusedCase{"without_a_value", "headless;", "field without a value: headless"},
                    RefusedCase{"flag_not_0_or_1", "headless=yes;", "bad value for headless"},
                    RefusedCase{"flag_empty", "verbose=;", "bad value for verbose"},
                    RefusedCase{"number_with_sign", "frames=-1;", "bad value for frames"},
                    RefusedCase{"number_with_tail", "frames=5x;", "bad value for frames"},
                    RefusedCase{"number_too_big", "frames=18446744073709551616;",
                                "bad value for frames"},
                    RefusedCase{"scale_zero", "scale=0;", "bad value for scale"},
                    RefusedCase{"text_odd_hex", "png=616;", "bad value for png"},
                    RefusedCase{"text_not_hex", "dump=zz;", "bad value for dump"},
                    RefusedCase{"key_past_a_byte", "keys=256.1.0,;", "bad value for keys"},
                    RefusedCase{"key_of_two_parts", "keys=97.30,;", "bad value for keys"},
                    RefusedCase{"key_break_not_0_or_1", "keys=3.70.2,;", "bad value for keys"},
                    RefusedCase{"key_without_its_comma", "keys=97.30.0;", "bad value for keys"},
                    RefusedCase{"line_not_base64", "lines=QQ=,;", "bad value for lines"},
                    RefusedCase{"line_without_its_comma", "lines=QUJD;", "bad value for lines"},
                    RefusedCase{"tour_negative", "tour=3.-1.4;", "bad value for tour"},
                    RefusedCase{"tour_of_two", "tour=3.4;", "bad value for tour"},
                    RefusedCase{"window_without_x", "window=1280;", "bad value for window"},
                    RefusedCase{"window_of_zero", "window=0x960;", "bad value for window"},
                    RefusedCase{"window_negative", "window=1280x-960;", "bad value for window"}),
    [](const auto& test_case) { return test_case.param.name; });

// A program given a request it cannot read says why and ends with the
// status of a usage error, before it runs.
TEST(RefusedRequestRunTest, AProgramNamesTheFieldAndEnds) {
  sktest::TempDir dir;
  // The child process inherits the request through the environment, the third argument replacing a
  // value already set.
  setenv(vpc::kRunnerVariable, "headless=1;colour=3;", 1);
  const sktest::RunResult result =
      sktest::RunProgram("tests/runner_probe", {"retraces", "1"}, dir.path());
  // Removed at once, before the checks, so that programs started by later tests in this process do
  // not inherit the bad request.
  unsetenv(vpc::kRunnerVariable);
  EXPECT_EQ(result.exit_code, vpc::exit_status::kUsage);
  EXPECT_NE(result.err.find("bad runner request: unknown field colour"), std::string::npos)
      << result.err;
}

}  // namespace
