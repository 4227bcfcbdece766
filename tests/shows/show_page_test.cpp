// SPDX-License-Identifier: MIT
// `scrollkit page NAME.show`: the effect's page of the site with the show
// put in its place (what the page then plays is shown in the browser test,
// web/test), and every reason it cannot be made, said with the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runner/support.h"
#include "vpc/base/exit_status.h"

namespace {

using sktest::TempDir;
namespace fs = std::filesystem;

constexpr std::string_view kMarker = "const SCROLLKIT_SHOW = null;";
const std::string kPageStart = "<html><script>\n";
const std::string kPageEnd = "\n</script>\n<p>the effect's page</p></html>\n";

std::string Text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// The site as ./setup web builds it, as far as the command reads it: the
// effect's page with the place for a show.
void WriteSite(const fs::path& site, const std::string& effect, std::string_view marker) {
  fs::create_directories(site);
  sktest::WriteBytes(site / (effect + ".html"), Bytes(kPageStart + std::string(marker) + kPageEnd));
}

std::string Base64(const std::string& text) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 3) {
    unsigned group = 0;
    for (std::size_t k = 0; k < 3; ++k)
      group = group << 8 | (i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k)
      out += k <= text.size() - i ? kDigits[group >> (18 - 6 * k) & 63] : '=';
  }
  return out;
}

TEST(ShowPageTest, PutsTheShowsTextAndFilesIntoTheEffectsPage) {
  const TempDir dir;
  WriteSite(dir / "site", "water", kMarker);
  const std::vector<std::uint8_t> font = sktest::FontFileBytes({sktest::MarkedGlyph('A', 3, 5)});
  sktest::WriteBytes(dir / "MY.GLY", font);
  sktest::WriteBytes(dir / "MY.PAL", sktest::TestPalette());
  sktest::WriteBytes(dir / "hello.show",
                     Bytes("effect = \"water\"\ntext = \"A<B\\u00C4 \"\nfont = \"MY.GLY\"\n"));
  const sktest::RunResult result = sktest::RunScrollkit(
      {"page", "hello.show", "--site", (dir / "site").string(), "-o", "out.html"}, dir.path());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find("wrote out.html"), std::string::npos) << result.out;
  const std::string page = Text(sktest::ReadBytes(dir / "out.html"));
  ASSERT_EQ(page.rfind(kPageStart, 0), 0u);
  ASSERT_EQ(page.substr(page.size() - kPageEnd.size()), kPageEnd);
  const std::string show =
      page.substr(kPageStart.size(), page.size() - kPageStart.size() - kPageEnd.size());
  EXPECT_EQ(show.find(kMarker), std::string::npos);
  // The text as the program draws it (code page 437 for the \u00C4, which like '<' and 'B'
  // has no glyph, and is named), the files as they are on disk.
  EXPECT_NE(result.err.find("no glyph for \"<\" (1 time), \"B\" (1 time), \"\u00C4\" (1 time)"),
            std::string::npos)
      << result.err;
  const std::string expected =
      "const SCROLLKIT_SHOW = {\"name\":\"hello\",\"effect\":\"water\",\"hasText\":true,"
      "\"lines\":[\"" +
      Base64("A<B\x8E ") + "\"],\"files\":{\"SHOW.GLY\":\"" + Base64(Text(font)) +
      "\",\"SHOW.PAL\":\"" + Base64(Text(sktest::TestPalette())) +
      "\"},\"font\":\"/pack/SHOW.GLY\",\"palette\":\"/pack/SHOW.PAL\"};";
  EXPECT_EQ(show, expected);
}

// The page gets the text as `run` and `play` give it: in capitals where the
// font has no small letters, and says so once.
TEST(ShowPageTest, GivesTheTextInCapitalsAsARunDoes) {
  const TempDir dir;
  WriteSite(dir / "site", "simple", kMarker);
  sktest::WriteBytes(dir / "hello.show", Bytes("effect = \"simple\"\ntext = \"Hello World\"\n"));
  const sktest::RunResult result = sktest::RunScrollkit(
      {"page", "hello.show", "--site", (dir / "site").string(), "-o", "out.html"}, dir.path());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string said = "shown in capitals";
  const std::size_t first = result.err.find(said);
  EXPECT_NE(first, std::string::npos) << result.err;
  EXPECT_EQ(result.err.find(said, first + 1), std::string::npos) << result.err;
  const std::string page = Text(sktest::ReadBytes(dir / "out.html"));
  EXPECT_NE(page.find("\"lines\":[\"" + Base64("HELLO WORLD") + "\"]"), std::string::npos) << page;
}

struct PageMistake {
  const char* name;
  std::string show_file;
  bool site_given;
  std::string_view marker;  // of the effect's page in the site given
  int status;
  std::string said;
};

class ShowPageMistakeTest : public testing::TestWithParam<PageMistake> {};

TEST_P(ShowPageMistakeTest, SaysWhyAndWritesNothing) {
  const PageMistake& mistake = GetParam();
  const TempDir dir;
  sktest::WriteBytes(dir / mistake.show_file, Bytes("effect = \"simple\"\n"));
  std::vector<std::string> args{"page", mistake.show_file, "-o", "out.html"};
  if (mistake.site_given) {
    if (!mistake.marker.empty()) WriteSite(dir / "site", "simple", mistake.marker);
    args.insert(args.end(), {"--site", (dir / "site").string()});
  }
  // A copy of scrollkit alone in a folder: no build or installed pack
  // around it, so no site is found without --site.
  fs::create_directories(dir / "bin");
  fs::copy_file(sktest::BuildDir() / "scrollkit", dir / "bin" / "scrollkit");
  const sktest::RunResult result =
      sktest::RunProgram((dir / "bin" / "scrollkit").string(), args, dir.path());
  EXPECT_EQ(result.exit_code, mistake.status) << result.err;
  EXPECT_NE(result.err.find(mistake.said), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(dir / "out.html"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowPageMistakeTest,
    testing::Values(
        PageMistake{"NoSiteAnywhere",
                    "my.show",
                    false,
                    {},
                    vpc::exit_status::kNotFound,
                    "/build-web/site): build it with ./setup web, or name one with --site DIR"},
        PageMistake{
            "SiteFolderMissing", "my.show", true, {}, vpc::exit_status::kNotFound, "is no folder"},
        PageMistake{"EffectPageOutOfPlace", "my.show", true, "const OTHER = 1;",
                    vpc::exit_status::kBadData, "simple.html has no place for a show"},
        PageMistake{
            "NotAShowName", "my.txt", false, {}, vpc::exit_status::kUsage, "must end in .show"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
