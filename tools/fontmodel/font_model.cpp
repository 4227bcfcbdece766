// SPDX-License-Identifier: MIT
#include "tools/fontmodel/font_model.h"

#include <algorithm>

#include "tools/shared/failure.h"
#include "vpc/base/atomic_file.h"
#include "vpc/core/default_palette.h"

namespace fontmodel {

// Holds the font and palette being edited, and builds the differences that the history carries
// out. The builders SetPixels, PutGlyph, RemoveGlyph and SetPalette compare the wanted state with
// the current one and return a Step without changing the model. An empty Step means there is
// nothing to do or the request does not fit. Lookups by code go through last_, which Reindex must
// rebuild whenever the record list changes. Save writes the current state and then marks it as
// saved, which Modified and PaletteModified compare against.
FontModel::FontModel() {
  palette_ = vpc::DefaultPalette();
  saved_palette_ = palette_;
  Reindex();
}

FontModel FontModel::FromBytes(std::span<const std::uint8_t> font, const std::string& font_name,
                               std::span<const std::uint8_t> palette,
                               const std::string& palette_name) {
  FontModel model = FromFontBytes(font, font_name);
  try {
    model.palette_ = fontlib::ReadPalette(palette);
  } catch (const tools::Failure& failure) {
    // ReadPalette does not know which file the bytes came from, so the name is added here.
    throw tools::Failure(palette_name + ": " + failure.what(), vpc::exit_status::kBadData);
  }
  // Without this the palette would be compared with the default colours and count as modified
  // right after loading.
  model.saved_palette_ = model.palette_;
  return model;
}

FontModel FontModel::FromFontBytes(std::span<const std::uint8_t> font,
                                   const std::string& font_name) {
  fontlib::FontReadResult read = fontlib::ReadFont(font);
  // Damage rejects the whole font, even though the records before the cut were read.
  if (read.damage) {
    throw tools::Failure(font_name + ": " + read.damage->what + " (at byte " +
                             std::to_string(read.damage->record_offset) + ")",
                         vpc::exit_status::kBadData);
  }
  FontModel model;
  model.file_ = std::move(read.font);
  // The constructor indexed an empty list, so the records just moved in need a new index.
  model.Reindex();
  return model;
}

// The pointer leads into the record list; a step that adds or removes records can leave it
// dangling.
const fontlib::GlyphRecord* FontModel::Glyph(int code) const {
  if (code < 0 || code >= kCodes || last_[static_cast<std::size_t>(code)] < 0) return nullptr;
  return &file_.records[static_cast<std::size_t>(last_[static_cast<std::size_t>(code)])];
}

// 0 is also a valid palette index, so the result alone does not tell a pixel outside the glyph
// from one inside. In a glyph 12 wide, x 3 and y 2 read index 27.
std::uint8_t FontModel::Pixel(int code, int x, int y) const {
  const fontlib::GlyphRecord* glyph = Glyph(code);
  if (glyph == nullptr || x < 0 || y < 0 || x >= glyph->width || y >= glyph->height) return 0;
  return glyph->pixels[static_cast<std::size_t>(y * glyph->width + x)];
}

void FontModel::Reindex() {
  last_.fill(-1);
  // Runs in file order, so a later record of the same code overwrites the earlier index and the
  // last one wins.
  for (std::size_t i = 0; i < file_.records.size(); ++i)
    last_[file_.records[i].code] = static_cast<int>(i);
}

std::optional<std::size_t> FontModel::LastRecord(int code) const {
  if (code < 0 || code >= kCodes || last_[static_cast<std::size_t>(code)] < 0) return std::nullopt;
  return static_cast<std::size_t>(last_[static_cast<std::size_t>(code)]);
}

// A missing glyph, a different pixel count and identical pixels all give an empty step. The
// largest index, 65024 in a 255x255 glyph, fits the 16 bits of PixelEdit.
Step FontModel::SetPixels(int code, std::span<const std::uint8_t> new_pixels) const {
  Step step;
  const fontlib::GlyphRecord* glyph = Glyph(code);
  if (glyph == nullptr || new_pixels.size() != glyph->pixels.size()) return step;
  PixelChange change{static_cast<std::uint8_t>(code), {}};
  for (std::size_t i = 0; i < new_pixels.size(); ++i) {
    if (new_pixels[i] != glyph->pixels[i])
      change.pixels.push_back({static_cast<std::uint16_t>(i), glyph->pixels[i], new_pixels[i]});
  }
  if (!change.pixels.empty()) step.changes.emplace_back(std::move(change));
  return step;
}

Step FontModel::PutGlyph(int code, std::uint8_t width, std::uint8_t height,
                         std::vector<std::uint8_t> pixels) const {
  Step step;
  if (code < 0 || code >= kCodes) return step;
  // Too few pixels are filled up with 0 and surplus ones dropped, so the record always holds width
  // * height bytes, as FontBytes needs for a readable file.
  pixels.resize(std::size_t{width} * height, 0);
  fontlib::GlyphRecord record{static_cast<std::uint8_t>(code), width, height, std::move(pixels), 0};
  RecordChange change;
  if (const std::optional<std::size_t> at = LastRecord(code)) {
    const fontlib::GlyphRecord& old = file_.records[*at];
    // An identical glyph gives an empty step, which Apply does not keep.
    if (old.width == width && old.height == height && old.pixels == record.pixels) return step;
    change.removed.push_back({*at, old});
    record.offset = old.offset;
    // The same position serves both lists: the old record is taken out first, and the new one
    // fills its place.
    change.inserted.push_back({*at, std::move(record)});
  } else {
    // A new code goes before the first record of a higher code, so a font in
    // ascending order stays so.
    const auto higher = std::find_if(file_.records.begin(), file_.records.end(),
                                     [code](const auto& r) { return r.code > code; });
    // With codes 65 and 67 in the list, 66 goes to position 1. Without a higher code the position
    // is the list's size, which appends.
    change.inserted.push_back(
        {static_cast<std::size_t>(higher - file_.records.begin()), std::move(record)});
  }
  step.changes.emplace_back(std::move(change));
  return step;
}

// Takes every record of the code: removing only the last would make an earlier duplicate the
// glyph. The walk gives the ascending positions that CarryChange relies on.
Step FontModel::RemoveGlyph(int code) const {
  Step step;
  RecordChange change;
  for (std::size_t i = 0; i < file_.records.size(); ++i) {
    if (file_.records[i].code == code) change.removed.push_back({i, file_.records[i]});
  }
  if (!change.removed.empty()) step.changes.emplace_back(std::move(change));
  return step;
}

Step FontModel::SetPalette(const fontlib::Palette& new_palette) const {
  Step step;
  PaletteChange change;
  for (std::size_t i = 0; i < new_palette.size(); ++i) {
    if (new_palette[i] != palette_[i])
      change.bytes.push_back({static_cast<std::uint16_t>(i), palette_[i], new_palette[i]});
  }
  if (!change.bytes.empty()) step.changes.emplace_back(std::move(change));
  return step;
}

// Keeps the order of the changes, since those of `more` may rely on the state `step` leaves.
void FontModel::Append(Step& step, Step more) {
  for (Change& change : more.changes) step.changes.push_back(std::move(change));
}

// Both files are opened and written before either is committed. Each failure throws before
// MarkSaved, so the model keeps its unsaved state.
void FontModel::Save(const std::filesystem::path& font_path,
                     const std::filesystem::path& palette_path, bool always_palette) {
  const std::vector<std::uint8_t> font = FontBytes();
  std::string error;
  vpc::AtomicFile font_file;
  vpc::AtomicFile palette_file;
  if (!font_file.Open(font_path, error)) throw tools::FileFailure(error);
  font_file.Write(font);
  const bool with_palette = always_palette || PaletteModified();
  if (with_palette) {
    if (!palette_file.Open(palette_path, error)) throw tools::FileFailure(error);
    palette_file.Write(palette_);
    vpc::AtomicFile* const files[] = {&font_file, &palette_file};
    if (!vpc::CommitTogether(files, error)) throw tools::FileFailure(error);
  } else if (!font_file.Commit(error)) {
    throw tools::FileFailure(error);
  }
  MarkSaved();
}

std::filesystem::path PalettePathFor(const std::filesystem::path& font_path) {
  std::filesystem::path palette = font_path;
  const std::string extension = font_path.extension().string();
  // The case must match exactly: A.GLY gives A.PAL, but A.Gly falls through to A.Gly.PAL.
  if (extension == ".GLY") return palette.replace_extension(".PAL");
  if (extension == ".gly") return palette.replace_extension(".pal");
  palette += ".PAL";
  return palette;
}

}  // namespace fontmodel
