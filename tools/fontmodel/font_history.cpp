// SPDX-License-Identifier: MIT
// The history of a FontModel: steps carried out, undone and redone.
#include <algorithm>
#include <type_traits>

#include "tools/fontmodel/font_model.h"

namespace fontmodel {

// Carries steps out on the model's records and palette, and moves them between the undo and redo
// lists. Apply, Undo and Redo each hand a step to Carry, which passes its changes one by one to
// the CarryChange for their type. The ids travel beside the steps, so both pairs of lists must
// grow and shrink together. Step::Bytes measures reserved capacity rather than used size, and
// HistoryBytes sums it.
std::size_t Step::Bytes() const {
  std::size_t bytes = sizeof(Step) + changes.capacity() * sizeof(Change);
  for (const Change& change : changes) {
    std::visit(
        [&bytes](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, PixelChange>) {
            bytes += c.pixels.capacity() * sizeof(PixelEdit);
          } else if constexpr (std::is_same_v<T, PaletteChange>) {
            bytes += c.bytes.capacity() * sizeof(PaletteChange::Byte);
          } else {
            for (const auto* list : {&c.removed, &c.inserted}) {
              bytes += list->capacity() * sizeof(RecordChange::Placed);
              for (const auto& placed : *list) bytes += placed.record.pixels.capacity();
            }
          }
        },
        change);
  }
  return bytes;
}

// Overwrites values in place, so no record moves and the index of last records stays valid.
void FontModel::CarryChange(const PixelChange& change, bool forward) {
  const std::optional<std::size_t> at = LastRecord(change.code);
  if (!at) return;
  std::vector<std::uint8_t>& pixels = file_.records[*at].pixels;
  for (const PixelEdit& edit : change.pixels) {
    if (edit.index < pixels.size()) pixels[edit.index] = forward ? edit.after : edit.before;
  }
}

// Undoing is the same work with the two lists swapped.
void FontModel::CarryChange(const RecordChange& change, bool forward) {
  const auto& take = forward ? change.removed : change.inserted;
  const auto& put = forward ? change.inserted : change.removed;
  // Erases from the back so the smaller positions still hold: for 2 and 5, first 5, then 2.
  // Putting them back runs upwards, 2 then 5, as each position counts the records already returned
  // before it.
  for (auto it = take.rbegin(); it != take.rend(); ++it)
    file_.records.erase(file_.records.begin() + static_cast<std::ptrdiff_t>(it->position));
  for (const auto& placed : put)
    file_.records.insert(file_.records.begin() + static_cast<std::ptrdiff_t>(placed.position),
                         placed.record);
  Reindex();
}

void FontModel::CarryChange(const PaletteChange& change, bool forward) {
  for (const PaletteChange::Byte& byte : change.bytes)
    palette_[byte.offset] = forward ? byte.after : byte.before;
}

void FontModel::Carry(const Step& step, bool forward) {
  if (forward) {
    for (const Change& change : step.changes)
      std::visit([this](const auto& c) { CarryChange(c, true); }, change);
  } else {
    // Backwards, because a later change may have been built on the state an earlier one left.
    for (auto it = step.changes.rbegin(); it != step.changes.rend(); ++it)
      std::visit([this](const auto& c) { CarryChange(c, false); }, *it);
  }
}

bool FontModel::Apply(Step step) {
  if (step.empty()) return false;
  Carry(step, true);
  undo_.push_back(std::move(step));
  // Ids are not reused. After steps 1, 2 and 3, one undo and a new step, the new id is 4, so a
  // revision saved at 3 does not match the different content.
  undo_ids_.push_back(next_id_++);
  redo_.clear();
  redo_ids_.clear();
  return true;
}

bool FontModel::Undo() {
  if (undo_.empty()) return false;
  Carry(undo_.back(), false);
  redo_.push_back(std::move(undo_.back()));
  // The id moves with its step, so Redo brings the same revision back.
  redo_ids_.push_back(undo_ids_.back());
  undo_.pop_back();
  undo_ids_.pop_back();
  return true;
}

bool FontModel::Redo() {
  if (redo_.empty()) return false;
  Carry(redo_.back(), true);
  undo_.push_back(std::move(redo_.back()));
  undo_ids_.push_back(redo_ids_.back());
  redo_.pop_back();
  redo_ids_.pop_back();
  return true;
}

std::size_t FontModel::HistoryBytes() const {
  std::size_t bytes = (undo_ids_.capacity() + redo_ids_.capacity()) * sizeof(std::uint64_t);
  for (const Step& step : undo_) bytes += step.Bytes();
  for (const Step& step : redo_) bytes += step.Bytes();
  return bytes;
}

}  // namespace fontmodel
