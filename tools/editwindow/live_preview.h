// SPDX-License-Identifier: MIT
// The font being edited, moving in one of the pack's effects: a second
// window running the effect's own program on a show whose font is the
// editor's font as it stands (`scrollkit run --window 640x480 preview.show`
// in a scratch folder of its own), started again a moment after each change.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "tools/fontmodel/font_model.h"
#include "tools/shared/scratch_folder.h"

namespace editwindow {

class LivePreview {
 public:
  // `scrollkit`: the tool that plays the show.
  explicit LivePreview(std::filesystem::path scrollkit);
  ~LivePreview();  // ends the preview's program
  LivePreview(const LivePreview&) = delete;
  LivePreview& operator=(const LivePreview&) = delete;

  // On or off (F5); the next effect of the pack (F6), started at once when on.
  void Toggle(const fontmodel::FontModel& model);
  void NextEffect(const fontmodel::FontModel& model);
  // Once a turn of the editor's loop: starts the program again when the font
  // changed and then kept still for a moment, and notices a preview window
  // that was closed. Returns how long the loop may wait for its next event
  // (milliseconds; -1 when the preview needs no turn).
  int Follow(const fontmodel::FontModel& model);

  bool on() const { return on_; }
  std::string_view effect() const;
  // Why the preview is off ("" when nothing went wrong).
  const std::string& trouble() const { return trouble_; }

 private:
  bool Start(const fontmodel::FontModel& model);
  void Stop();
  std::filesystem::path scrollkit_;
  tools::ScratchFolder folder_{"scrollkit-preview"};
  std::size_t effect_ = 0;
  bool on_ = false;
  pid_t child_ = -1;
  std::uint64_t shown_revision_ = 0;
  std::uint64_t seen_revision_ = 0;
  std::chrono::steady_clock::time_point changed_at_{};
  std::string trouble_;
};

}  // namespace editwindow
