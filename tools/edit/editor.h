// SPDX-License-Identifier: MIT
// The mouse font editor: one core for every host. A front feeds it events
// (edit_event.h), asks whether the picture changed and shows the
// framebuffer: kWidth x kHeight pixels of 0x00RRGGBB, square at 4:3, drawn
// with the pack's 8x16 character font in the editor's own colours, so every
// host shows the same pixels.
//
//   edit::Editor editor(options);
//   editor.OpenAtStart(path);           // or nothing: a new font
//   for each event: editor.Handle(event);
//   if (editor.Redraw()) show(editor.Framebuffer());
//   until editor.Finished();
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/edit/edit_event.h"
#include "tools/edit/pixel_ops.h"
#include "tools/fontmodel/font_model.h"

namespace edit {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;

// Where the parts of the screen are.
namespace layout {
inline constexpr int kMenuHeight = 16;
inline constexpr int kCanvasX = 0, kCanvasY = 16, kCanvasWidth = 448, kCanvasHeight = 448;
inline constexpr int kPanelX = 448;
inline constexpr int kSwatch = 12;  // palette: 16 x 16 swatches from (kPanelX, kPaletteY)
inline constexpr int kPaletteY = 16;
inline constexpr int kColourY = 208;  // current colour, then R, G and B rows of 16 pixels
inline constexpr int kCodeY = 272;
inline constexpr int kCodesY = 288;  // glyph set: 16 x 16 cells of 12 x 10
inline constexpr int kCodeCellWidth = 12, kCodeCellHeight = 10;
inline constexpr int kStatusY = 464;
}  // namespace layout

enum class Tool { kPencil, kEraser, kLine, kRectangle, kFill, kPicker, kSelect };

struct EditorOptions {
  // The editor's clock in milliseconds; tests give a virtual one.
  std::function<std::uint64_t()> clock;
  // Where recovery copies go; empty: none are written.
  std::filesystem::path recovery_folder;
  // How long after a change the recovery copy is written.
  std::uint64_t recovery_delay_ms = 3000;
};

// $XDG_STATE_HOME/scrollkit, or ~/.local/state/scrollkit; empty when neither is set.
std::filesystem::path DefaultRecoveryFolder();

class Editor {
 public:
  explicit Editor(EditorOptions options);

  // Opens `path` at start-up (or keeps the new font when it cannot, with the
  // reason in the status line), and offers a recovery copy left of it.
  // False when the file could not be opened.
  bool OpenAtStart(const std::optional<std::filesystem::path>& path);

  void Handle(const EditEvent& event);
  // Draws the framebuffer when something changed since the last draw; true then.
  bool Redraw();
  const std::vector<std::uint32_t>& Framebuffer() const { return pixels_; }
  bool Finished() const { return finished_; }

  // ---- For fronts and tests ----
  const fontmodel::FontModel& model() const { return model_; }
  const std::string& status() const { return message_; }
  std::string StatusLine() const;
  int code() const { return code_; }
  std::uint8_t colour() const { return colour_; }
  Tool tool() const { return tool_; }
  int zoom() const { return zoom_; }
  const std::optional<std::filesystem::path>& path() const { return path_; }
  // The framebuffer position of the middle of glyph pixel (gx, gy) in the current view.
  void GlyphToScreen(int gx, int gy, int& x, int& y) const;
  // The recovery copy's font file for the font open now.
  std::filesystem::path RecoveryFontPath() const;

 private:
  enum class Drag { kNone, kStroke, kShape, kSelectArea, kMoveSelection, kPan };
  enum class Pending { kNone, kQuit, kNew, kOpen };
  enum class Input { kNone, kOpen, kSaveAs };

  // Input.
  void HandleKey(const EditEvent& event);
  void HandlePointer(const EditEvent& event);
  void HandleLineInput(const EditEvent& event);
  void HandleAnswer(const EditEvent& event);
  void PressCanvas(const EditEvent& event, int gx, int gy);
  void DragCanvas(int gx, int gy);
  void ReleaseCanvas();
  void PressPanel(const EditEvent& event);
  void WheelPanel(const EditEvent& event);
  void ZoomAround(int x, int y, int new_zoom);

  // Commands.
  void Ask(Pending action);
  void Carry(Pending action);
  void NewFont();
  bool OpenFile(const std::filesystem::path& path);
  bool Save(const std::optional<std::filesystem::path>& path);
  void SelectCode(int code);
  void Commit(const Image& image);
  void CommitStep(fontmodel::Step step);
  void Undo();
  void Redo();
  void Copy(bool cut);
  void Paste();
  void ClearSelection();
  void Flip(bool horizontal);
  void ShiftGlyph(int dx, int dy, bool wrap);
  void ResizeGlyph(Side side, int amount);
  void AddGlyph();
  void DeleteGlyph();
  void DuplicateGlyph();
  void ChangeComponent(int component, int delta);
  void SwapColours(int other, bool remap);
  void FitView();
  void Changed();
  void Say(std::string message);

  // Recovery.
  void CheckRecovery();
  void WriteRecovery();
  void RemoveRecovery();
  void OfferRecovery();
  void RestoreRecovery();

  // Drawing (editor_draw.cpp).
  void DrawAll();
  void DrawMenu();
  void DrawCanvas();
  void DrawPanel();
  void DrawStatus();
  void DrawHelp();
  void Fill(int x, int y, int w, int h, std::uint32_t colour);
  void Frame(int x, int y, int w, int h, std::uint32_t colour);
  void Text(int x, int y, const std::string& text, std::uint32_t colour);
  std::uint32_t FontColour(std::uint8_t index) const;

  Image CurrentImage() const;  // the glyph of the code as it is shown now
  bool ToGlyph(int x, int y, int& gx, int& gy) const;

  EditorOptions options_;
  fontmodel::FontModel model_;
  std::optional<std::filesystem::path> path_;
  int code_ = 'A';
  std::uint8_t colour_ = 1;
  Tool tool_ = Tool::kPencil;
  bool filled_rectangles_ = false;
  int zoom_ = 16;
  int origin_x_ = 0;  // framebuffer position of glyph pixel (0, 0)
  int origin_y_ = 0;

  // The pointer and what a held button is doing.
  int pointer_x_ = -1;
  int pointer_y_ = -1;
  std::uint8_t buttons_ = 0;
  Drag drag_ = Drag::kNone;
  std::uint8_t drag_value_ = 0;
  std::uint8_t drag_button_ = 0;  // the button whose release ends the drag
  bool drag_filled_ = false;
  int start_gx_ = 0, start_gy_ = 0, last_gx_ = 0, last_gy_ = 0;
  int pan_x_ = 0, pan_y_ = 0;
  bool space_armed_ = false;
  std::optional<Image> work_;  // the glyph while a drag changes it
  Image base_;                 // the glyph as the drag found it
  Image lifted_;               // the selection's pixels while it moves

  std::optional<Rect> selection_;
  std::optional<Image> clipboard_;

  std::string message_;
  Pending pending_ = Pending::kNone;
  Input input_ = Input::kNone;
  std::string input_text_;
  std::optional<std::filesystem::path> pending_open_;
  bool offering_recovery_ = false;
  bool help_ = false;
  bool finished_ = false;

  std::uint64_t changed_at_ = 0;
  std::uint64_t recovered_revision_ = 0;  // the revision the recovery copy holds
  bool recovery_written_ = false;

  bool dirty_ = true;
  std::vector<std::uint32_t> pixels_;
  int clip_x1_ = 0, clip_y1_ = 0, clip_x2_ = kWidth, clip_y2_ = kHeight;  // where Fill draws
};

}  // namespace edit
