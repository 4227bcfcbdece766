// SPDX-License-Identifier: MIT
// The recovery copy: a few seconds (of the editor's clock) after a change
// that is not saved, the font and its palette are written into the state
// folder, with the path of the font they belong to; a save removes them,
// and the next start on the same font offers them.
#include <cstdlib>
#include <string>

#include "tools/edit/editor.h"
#include "tools/shared/failure.h"
#include "tools/shared/input_file.h"
#include "vpc/base/atomic_file.h"

namespace edit {

namespace {

namespace fs = std::filesystem;

// FNV-1a of the font's absolute path: a name that stays the same from run to run.
std::string PathHash(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : text) {
    // The cast keeps bytes from 0x80 up from being sign-extended, which would change the upper
    // bits of the hash too.
    hash ^= static_cast<unsigned char>(c);
    // Unsigned overflow wraps modulo 2^64, which the hash depends on.
    hash *= 1099511628211ull;
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(16, '0');
  // Digits are filled from the low end, so leading zeros stay and the name has a fixed length:
  // 0x1f ends as fourteen zeros and "1f".
  for (int i = 15; i >= 0; --i) {
    hex[static_cast<std::size_t>(i)] = kDigits[hash & 15];
    hash >>= 4;
  }
  return hex;
}

// Appends to the file name itself and keeps the extension: "x.recovery.GLY" becomes
// "x.recovery.GLY.PAL".
fs::path WithSuffix(fs::path path, const char* suffix) {
  path += suffix;
  return path;
}

}  // namespace

fs::path DefaultRecoveryFolder() {
  // A relative XDG_STATE_HOME is passed over in favour of HOME, so the folder does not depend on
  // the working directory.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/')
    return fs::path(state) / "scrollkit";
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    return fs::path(home) / ".local" / "state" / "scrollkit";
  // An empty folder turns recovery off: RecoveryFontPath then returns an empty path and
  // CheckRecovery does nothing.
  return {};
}

fs::path Editor::RecoveryFontPath() const {
  if (options_.recovery_folder.empty()) return {};
  std::string name = "untitled";
  if (path_) {
    std::error_code error;
    const fs::path absolute = fs::absolute(*path_, error).lexically_normal();
    // The hash separates fonts of the same file name in different folders. Normalising first gives
    // "a/../b.GLY" and "b.GLY" the same copy; fonts without a path share "untitled".
    name = path_->filename().string() + "-" + PathHash(absolute.string());
  }
  return options_.recovery_folder / (name + ".recovery.GLY");
}

void Editor::CheckRecovery() {
  // While an offer waits for its answer, the copy on disk must be neither overwritten nor removed.
  if (options_.recovery_folder.empty() || offering_recovery_) return;
  if (!model_.Modified()) {
    if (recovery_written_) RemoveRecovery();
    return;
  }
  // This revision has been handled already; only a further edit calls for another copy.
  if (recovery_written_ && model_.Revision() == recovered_revision_) return;
  if (options_.clock() - changed_at_ < options_.recovery_delay_ms) return;
  WriteRecovery();
}

void Editor::WriteRecovery() {
  const fs::path font_path = RecoveryFontPath();
  // Both fields are set before any file is opened, so after a failure CheckRecovery waits for a
  // new revision instead of repeating the message at each call.
  recovered_revision_ = model_.Revision();
  recovery_written_ = true;
  std::error_code made;
  fs::create_directories(options_.recovery_folder, made);
  const std::vector<std::uint8_t> font = model_.FontBytes();
  const std::vector<std::uint8_t> palette = model_.PaletteBytes();
  const std::string origin = path_ ? fs::absolute(*path_, made).string() + "\n" : "\n";
  vpc::AtomicFile files[3];
  const fs::path paths[3] = {font_path, WithSuffix(font_path, ".PAL"),
                             WithSuffix(font_path, ".path")};
  std::string error;
  // All three files are opened before any is written, so a path that cannot be opened ends the
  // attempt with nothing committed.
  for (int i = 0; i < 3; ++i) {
    if (!files[i].Open(paths[i], error)) {
      Say("No recovery copy: " + error);
      return;
    }
  }
  files[0].Write(font);
  files[1].Write(palette);
  files[2].Write(std::span(reinterpret_cast<const std::uint8_t*>(origin.data()), origin.size()));
  // Font, palette and path go into one commit because they describe the same revision and are of
  // use only as a set.
  vpc::AtomicFile* const set[] = {&files[0], &files[1], &files[2]};
  if (!vpc::CommitTogether(set, error)) Say("No recovery copy: " + error);
}

void Editor::RemoveRecovery() {
  recovery_written_ = false;
  // The names come from the current path_, so this has to run while path_ still names the font
  // whose copy is to go.
  const fs::path font_path = RecoveryFontPath();
  if (font_path.empty()) return;
  std::error_code error;
  // The error_code overloads do not throw, and a file that is already gone is no obstacle to
  // removing the others.
  fs::remove(font_path, error);
  fs::remove(WithSuffix(font_path, ".PAL"), error);
  fs::remove(WithSuffix(font_path, ".path"), error);
}

void Editor::OfferRecovery() {
  const fs::path font_path = RecoveryFontPath();
  std::error_code error;
  if (font_path.empty() || !fs::is_regular_file(font_path, error)) return;
  // Holds CheckRecovery back until the offer is settled.
  offering_recovery_ = true;
  Say("An unsaved recovery copy of this font is kept: R restores it, D discards it, Esc waits");
}

void Editor::RestoreRecovery() {
  const fs::path font_path = RecoveryFontPath();
  try {
    const fs::path palette_path = WithSuffix(font_path, ".PAL");
    const std::vector<std::uint8_t> font =
        tools::ReadFileBytes(font_path.string(), tools::kAnyInput);
    const std::vector<std::uint8_t> palette =
        tools::ReadFileBytes(palette_path.string(), tools::kAnyInput);
    // The new model is built completely before model_ is touched, so a Failure up to here leaves
    // the open font as it was.
    fontmodel::FontModel restored =
        fontmodel::FontModel::FromBytes(font, font_path.string(), palette, palette_path.string());
    // Has to come before the move below, which replaces the palette read here.
    restored.MarkUnsaved(model_.palette());
    model_ = std::move(restored);
    // The copy on disk already equals this model, so CheckRecovery writes nothing until the next
    // edit.
    recovery_written_ = true;
    recovered_revision_ = model_.Revision();
    // The selection and the current code were chosen in the replaced model; a code without a glyph
    // in the restored one falls back to 'A'.
    selection_.reset();
    if (!model_.HasGlyph(code_)) code_ = 'A';
    FitView();
    Say("Restored the recovery copy; Ctrl+S saves it");
  } catch (const tools::Failure& failure) {
    Say("The recovery copy cannot be restored: " + std::string(failure.what()));
  }
}

}  // namespace edit
