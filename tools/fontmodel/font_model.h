// SPDX-License-Identifier: MIT
// A font and its palette as the editor holds them. The records stay as the
// file had them (its 20-byte head, their order, codes that come twice, codes
// the programs never show); the glyph of a code is its last record, as the
// loaders take it. Every change goes through Apply and is kept in the
// history as a difference, so undo and redo reach back without limit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "tools/fontlib/font_file.h"

namespace fontmodel {

constexpr int kCodes = 256;

// One pixel that changed: its place in the glyph and its value before and after.
struct PixelEdit {
  std::uint16_t index = 0;  // r * width + c; a glyph holds at most 255 * 255 pixels
  std::uint8_t before = 0;
  std::uint8_t after = 0;
};

// Pixels of the glyph of `code` (its last record) that changed.
struct PixelChange {
  std::uint8_t code = 0;
  std::vector<PixelEdit> pixels;
};

// Records of one code taken out and put in: a glyph added, deleted, resized.
// `removed` holds positions in the list before the change, `inserted`
// positions in the list once the removed ones are gone, both ascending.
struct RecordChange {
  struct Placed {
    std::size_t position = 0;
    fontlib::GlyphRecord record;
  };
  std::vector<Placed> removed;
  std::vector<Placed> inserted;
};

// Palette bytes that changed (byte 3i + k is component k of entry i).
struct PaletteChange {
  struct Byte {
    std::uint16_t offset = 0;
    std::uint8_t before = 0;
    std::uint8_t after = 0;
  };
  std::vector<Byte> bytes;
};

using Change = std::variant<PixelChange, RecordChange, PaletteChange>;

// One step of the history: what one command did, its changes carried out in
// order and undone in the reverse order, whole.
struct Step {
  std::vector<Change> changes;
  bool empty() const { return changes.empty(); }
  std::size_t Bytes() const;  // what it holds, for the history's measure
};

class FontModel {
 public:
  // A new font: the signature, no glyphs, the mode set's default colours.
  FontModel();
  // A font file's and a palette file's bytes. Throws tools::Failure with the
  // reason (a record cut short, a palette too short); `font_name` and
  // `palette_name` name the files in it. Nothing is kept of a failed read.
  static FontModel FromBytes(std::span<const std::uint8_t> font, const std::string& font_name,
                             std::span<const std::uint8_t> palette,
                             const std::string& palette_name);
  // A font whose palette is the default colours (no palette file beside it).
  static FontModel FromFontBytes(std::span<const std::uint8_t> font, const std::string& font_name);

  // ---- Reading ----
  const fontlib::FontFile& file() const { return file_; }
  const fontlib::Palette& palette() const { return palette_; }
  // The glyph of `code` (its last record), or nullptr when it has none.
  const fontlib::GlyphRecord* Glyph(int code) const;
  bool HasGlyph(int code) const { return Glyph(code) != nullptr; }
  std::uint8_t Pixel(int code, int x, int y) const;  // 0 outside the glyph
  // The file as it would be saved: through fontlib's one writer.
  std::vector<std::uint8_t> FontBytes() const { return fontlib::FontBytes(file_); }
  std::vector<std::uint8_t> PaletteBytes() const { return {palette_.begin(), palette_.end()}; }

  // ---- Building the changes of one step ----
  // Each returns a step that is not applied yet; Apply carries it out.
  Step SetPixels(int code, std::span<const std::uint8_t> new_pixels) const;  // same size
  Step PutGlyph(int code, std::uint8_t width, std::uint8_t height,
                std::vector<std::uint8_t> pixels) const;  // add or replace the last record
  Step RemoveGlyph(int code) const;                       // every record of the code
  Step SetPalette(const fontlib::Palette& new_palette) const;
  // Two steps as one: `more` must have been built on the state after `step`,
  // or touch nothing `step` touches.
  static void Append(Step& step, Step more);

  // ---- Changing, with history ----
  // Carries out `step` and keeps it for undo; clears what redo had. An empty
  // step is not kept. Returns false for an empty one.
  bool Apply(Step step);
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  bool Undo();
  bool Redo();
  std::size_t HistoryBytes() const;
  std::size_t UndoSteps() const { return undo_.size(); }

  // The revision: it changes with every applied, undone or redone step, and
  // comes back to an earlier value when the history does.
  std::uint64_t Revision() const { return undo_.empty() ? 0 : undo_ids_.back(); }
  bool Modified() const { return Revision() != saved_revision_; }
  bool PaletteModified() const { return palette_ != saved_palette_; }
  // After a restore from a recovery copy: unsaved, against the palette the
  // file beside it holds.
  void MarkUnsaved(const fontlib::Palette& saved_palette) {
    saved_revision_ = ~std::uint64_t{0};
    saved_palette_ = saved_palette;
  }
  void MarkSaved() {
    saved_revision_ = Revision();
    saved_palette_ = palette_;
  }

  // Saves the font, and the palette when it changed since the last save (or
  // `always_palette`), as one set: vpc::CommitTogether. Throws
  // tools::FileFailure ("cannot write PATH: REASON") and writes nothing then.
  void Save(const std::filesystem::path& font_path, const std::filesystem::path& palette_path,
            bool always_palette = false);

 private:
  void Carry(const Step& step, bool forward);
  void CarryChange(const PixelChange& change, bool forward);
  void CarryChange(const RecordChange& change, bool forward);
  void CarryChange(const PaletteChange& change, bool forward);
  void Reindex();
  std::optional<std::size_t> LastRecord(int code) const;

  fontlib::FontFile file_;
  fontlib::Palette palette_{};
  fontlib::Palette saved_palette_{};
  std::array<int, kCodes> last_{};  // index of each code's last record, -1 for none
  std::vector<Step> undo_;
  std::vector<std::uint64_t> undo_ids_;
  std::vector<Step> redo_;
  std::vector<std::uint64_t> redo_ids_;
  std::uint64_t next_id_ = 1;
  std::uint64_t saved_revision_ = 0;
};

// The palette file beside a font file: NAME.GLY gives NAME.PAL (the
// extension's case kept: .gly gives .pal); another name gets ".PAL" added.
std::filesystem::path PalettePathFor(const std::filesystem::path& font_path);

}  // namespace fontmodel
