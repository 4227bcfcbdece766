// SPDX-License-Identifier: MIT
// The palette readers on arbitrary bytes: each either reads a table of 1..256
// colours or names what is wrong (FormatError); what it reads comes back
// the same when written in its own format and read again, and a pack .PAL
// made of it survives 6 -> 8 -> 6 bits unchanged. A reader holds at most a
// few times the file besides its 256 colours, in time linear in the file.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/bounds.h"
#include "fuzz/harness.h"
#include "tools/interchange/format_error.h"
#include "tools/interchange/palette_formats.h"

namespace {

using interchange::ColourTable;
using interchange::PaletteFormat;

// Text formats get a view of the same memory as the binary ones, with no copy. The empty table at
// the end is for a value outside the enum; Check would report it as a changed palette.
ColourTable ReadAs(PaletteFormat format, std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  switch (format) {
    case PaletteFormat::kPack:
      return interchange::ReadPackPalette(bytes);
    case PaletteFormat::kAct:
      return interchange::ReadActPalette(bytes);
    case PaletteFormat::kGimp:
      return interchange::ReadGimpPalette(text);
    case PaletteFormat::kJasc:
      return interchange::ReadJascPalette(text);
    case PaletteFormat::kRiff:
      return interchange::ReadRiffPalette(bytes);
    case PaletteFormat::kHex:
      return interchange::ReadHexPalette(text);
  }
  return {};
}

// Takes a table that a reader accepted, checks its bounds, then writes it in the given format,
// reads it back and compares. The negative test on the transparent entry comes before the cast,
// which would turn -1 into a huge index.
void Check(const ColourTable& table, PaletteFormat format) {
  if (table.colours.empty() || table.colours.size() > 256) fuzz::Fail("colour count out of range");
  if (table.transparent && (*table.transparent < 0 ||
                            static_cast<std::size_t>(*table.transparent) >= table.colours.size()))
    fuzz::Fail("transparent entry outside the table");
  const std::vector<std::uint8_t> written = interchange::WritePalette(table, format, "fuzz");
  ColourTable again;
  // Unlike in Try, a FormatError here is a failure, because the bytes come from WritePalette and
  // not from the fuzzer.
  try {
    again = ReadAs(format, written);
  } catch (const interchange::FormatError& error) {
    fuzz::Fail(std::string("a written palette does not read back: ") + error.what());
  }
  // A pack palette has 64 levels per component, not 256, so for that format the result is compared
  // with the table after the same conversion to pack and back.
  ColourTable expected = table;
  if (format == PaletteFormat::kPack)
    expected = interchange::FromPackPalette(interchange::ToPackPalette(table));
  if (again.colours != expected.colours)
    fuzz::Fail("a palette changed on its way through its format");
  // The transparent entry is compared for .act only; the other formats are held to their colours
  // alone.
  if (format == PaletteFormat::kAct && again.transparent != table.transparent)
    fuzz::Fail("an .act lost its transparent entry");
  // Done for every format. It starts from a pack palette, where the loss to six bits has already
  // happened, so this round trip has to be exact.
  const fontlib::Palette pack = interchange::ToPackPalette(table);
  if (interchange::ToPackPalette(interchange::FromPackPalette(pack)) != pack)
    fuzz::Fail("6 -> 8 -> 6 bits changed a component");
}

// The reader comes as a callable so that it runs inside the try block. A FormatError from it is a
// valid answer and ends the input. Check stays outside, so that a FormatError thrown while writing
// is not mistaken for a refused input.
template <typename Read>
void Try(Read read, PaletteFormat format) {
  ColourTable table;
  try {
    table = read();
  } catch (const interchange::FormatError&) {
    return;
  }
  Check(table, format);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const fuzz::BoundsWatch watch(size, {8, std::size_t{1} << 20, 1e-3, 20.0});
#if defined(FUZZ_PALETTE_GPL)
  Try([&] { return interchange::ReadGimpPalette(text); }, PaletteFormat::kGimp);
#elif defined(FUZZ_PALETTE_JASC)
  Try([&] { return interchange::ReadJascPalette(text); }, PaletteFormat::kJasc);
#elif defined(FUZZ_PALETTE_HEX)
  Try([&] { return interchange::ReadHexPalette(text); }, PaletteFormat::kHex);
#elif defined(FUZZ_PALETTE_RIFF)
  Try([&] { return interchange::ReadRiffPalette(bytes); }, PaletteFormat::kRiff);
#elif defined(FUZZ_PALETTE_ACT)
  Try([&] { return interchange::ReadActPalette(bytes); }, PaletteFormat::kAct);
#else
  // Told from the content, as `scrollkit palette convert` reads, with and without --bits.
  for (const int bits : {0, 6, 8}) {
    try {
      const interchange::ReadPaletteResult read = interchange::ReadAnyPalette(bytes, bits);
      Check(read.table, read.format);
    } catch (const interchange::FormatError&) {
    }
  }
#endif
  watch.Check("reading a palette");
  (void)text;
  (void)bytes;
  return 0;
}
