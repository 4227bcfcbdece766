// SPDX-License-Identifier: MIT
// The editor's input: keys, the pointer, the prompts, and the commands they
// start. Drawing is in editor_draw.cpp, the recovery copy in recovery.cpp.
#include "tools/edit/editor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "tools/edit/foreign_font.h"
#include "tools/fontlib/input_file.h"
#include "tools/shared/failure.h"
#include "tools/shared/input_file.h"

namespace edit {

namespace {

namespace fs = std::filesystem;

// Scan codes of the keys the editor knows (the same with and without Shift,
// Ctrl and Alt for letters; the grey keys have their own with Ctrl and Alt).
constexpr std::uint8_t kScanEsc = 0x01, kScanMinus = 0x0C, kScanEquals = 0x0D,
                       kScanBackspace = 0x0E, kScanQ = 0x10, kScanE = 0x12, kScanR = 0x13,
                       kScanY = 0x15, kScanI = 0x17, kScanO = 0x18, kScanLeftBracket = 0x1A,
                       kScanRightBracket = 0x1B, kScanEnter = 0x1C, kScanA = 0x1E, kScanS = 0x1F,
                       kScanD = 0x20, kScanG = 0x22, kScanH = 0x23, kScanL = 0x26, kScanZ = 0x2C,
                       kScanX = 0x2D, kScanC = 0x2E, kScanV = 0x2F, kScanB = 0x30, kScanN = 0x31,
                       kScanM = 0x32, kScanSpace = 0x39, kScanF1 = 0x3B, kScanPgUp = 0x49,
                       kScanPadMinus = 0x4A, kScanPadPlus = 0x4E, kScanPgDn = 0x51;

// The three ranges are the letter rows of the keyboard. HandleKey reads Ctrl and Alt out of the
// character for these keys alone, because Enter (13) and Backspace (8) carry control characters
// without Ctrl.
bool IsLetterScan(std::uint8_t scan) {
  return (scan >= 0x10 && scan <= 0x19) || (scan >= 0x1E && scan <= 0x26) ||
         (scan >= 0x2C && scan <= 0x32);
}
// The three codes are the key plain, with Ctrl and with Alt. HandleKey tests for it before its
// Ctrl and Alt branches, so a held modifier does not hide the key.
bool IsInsert(std::uint8_t scan) {
  return scan == 0x52 || scan == 0x92 || scan == 0xA2;
}
// Plain, Ctrl and Alt codes again; HandleKey tells Ctrl+Del from Del by the modifiers, not by the
// code.
bool IsDelete(std::uint8_t scan) {
  return scan == 0x53 || scan == 0x93 || scan == 0xA3;
}

// The arrow of a scan code, plain, with Ctrl or with Alt: (dx, dy), or (0, 0).
std::pair<int, int> Arrow(std::uint8_t scan) {
  switch (scan) {
    case 0x4B:
    case 0x73:
    case 0x9B:
      return {-1, 0};
    case 0x4D:
    case 0x74:
    case 0x9D:
      return {1, 0};
    case 0x48:
    case 0x8D:
    case 0x98:
      return {0, -1};
    case 0x50:
    case 0x91:
    case 0xA0:
      return {0, 1};
    default:
      return {0, 0};
  }
}

// Rounds towards minus infinity; b must be positive. FloorDiv(-1, 8) is -((1 + 7) / 8) = -1, where
// -1 / 8 would give 0 and count a point left of the glyph as its first column.
int FloorDiv(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Gives the number alone when the code has no character to show. The code is narrowed to a byte
// for the lookup, so it has to be 0..255.
std::string CodeName(int code) {
  std::string name = std::to_string(code);
  const std::string character = fontlib::CodeCharacter(static_cast<std::uint8_t>(code));
  if (!character.empty()) name += " \"" + character + "\"";
  return name;
}

}  // namespace

// Fills in a clock when the host gives none, so Changed can call it without a test. The default is
// a steady clock in milliseconds: setting the system time does not move it, and its values mean
// something only as differences.
Editor::Editor(EditorOptions options) : options_(std::move(options)) {
  if (!options_.clock) {
    options_.clock = [] {
      return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now().time_since_epoch())
                                            .count());
    };
  }
  pixels_.assign(static_cast<std::size_t>(kWidth * kHeight), 0);
  FitView();
  Say("New font: Ctrl+O opens one, F1 shows the keys");
}

// Returns false only when the named file cannot be opened. With a path, OpenFile makes the
// recovery offer itself once a font that is not an import has loaded.
bool Editor::OpenAtStart(const std::optional<fs::path>& path) {
  if (!path) {
    OfferRecovery();
    return true;
  }
  return OpenFile(*path);
}

// An empty string wipes the status line; either way the picture is marked for redrawing.
void Editor::Say(std::string message) {
  message_ = std::move(message);
  dirty_ = true;
}

// Records when the font last changed. CommitStep, Undo and Redo call it after the model reports a
// real change.
void Editor::Changed() {
  changed_at_ = options_.clock();
  dirty_ = true;
}

// ---- Events ----------------------------------------------------------------

void Editor::Handle(const EditEvent& event) {
  // Once Carry has set finished_, later events do nothing, not even the recovery check at the end.
  if (finished_) return;
  switch (event.kind) {
    case EditEvent::Kind::kKey:
      // The order is a priority: the recovery question, then the unsaved-changes question, then
      // the typed line, then help. A key goes to one of them only, so the key that closes the help
      // does not also run as a command.
      if (offering_recovery_) {
        HandleAnswer(event);
      } else if (pending_ != Pending::kNone) {
        HandleAnswer(event);
      } else if (input_ != Input::kNone) {
        HandleLineInput(event);
      } else if (help_) {
        help_ = false;
        dirty_ = true;
      } else {
        HandleKey(event);
      }
      break;
    case EditEvent::Kind::kPointer:
      HandlePointer(event);
      break;
    case EditEvent::Kind::kClose:
      // During a drag the picture being drawn is in work_ and not yet in the model, so Modified()
      // could not count it. The question is therefore raised only between drags.
      if (drag_ == Drag::kNone) Ask(Pending::kQuit);
      break;
    case EditEvent::Kind::kTick:
      break;
  }
  // Runs after every kind of event, which is why a tick needs no code of its own above.
  CheckRecovery();
}

// Answers whichever question is open, the recovery one first. It compares scan codes, so upper and
// lower case answer alike, and a key that is not an answer leaves the question standing.
void Editor::HandleAnswer(const EditEvent& event) {
  const std::uint8_t scan = event.scan;
  if (offering_recovery_) {
    if (scan == kScanR) {
      offering_recovery_ = false;
      RestoreRecovery();
    } else if (scan == kScanD) {
      offering_recovery_ = false;
      RemoveRecovery();
      Say("Recovery copy discarded");
    } else if (scan == kScanEsc) {
      offering_recovery_ = false;
      Say("Recovery copy kept for later");
    }
    return;
  }
  if (scan == kScanY) {
    const Pending action = pending_;
    // Cleared before Save and Carry run. If the save fails, the question and its action are gone
    // and the failure message stays on the status line; the user asks again.
    pending_ = Pending::kNone;
    // Without a file name there is nothing to save to, so the action is dropped instead of being
    // carried out with the changes unsaved.
    if (!path_) {
      Say("The font has no file yet: Ctrl+Shift+S saves it under a name");
      return;
    }
    // The action follows only a successful save; otherwise a failed write would be followed by the
    // loss of the font in memory.
    if (Save(path_)) Carry(action);
  } else if (scan == kScanN) {
    const Pending action = pending_;
    pending_ = Pending::kNone;
    // The changes are given up, so their recovery copy goes too, before Carry can replace the
    // model and path_.
    RemoveRecovery();
    Carry(action);
  } else if (scan == kScanEsc) {
    pending_ = Pending::kNone;
    Say("");
  }
}

// One line editor serves both prompts; input_ tells what Enter does with the text. Esc, or Enter
// on an empty line, cancels.
void Editor::HandleLineInput(const EditEvent& event) {
  if (event.scan == kScanEsc) {
    input_ = Input::kNone;
    Say("");
    return;
  }
  if (event.scan == kScanEnter) {
    const Input input = input_;
    // Has to be cleared before the action: opening a foreign font sets input_ to kSaveAs from
    // inside Ask, Carry and OpenFile, and clearing it afterwards would close that new prompt.
    input_ = Input::kNone;
    if (input_text_.empty()) {
      Say("");
      return;
    }
    if (input == Input::kOpen) {
      // Kept in a member because Ask may have to wait for an answer; Carry reads it when the
      // question is settled.
      pending_open_ = fs::path(input_text_);
      Ask(Pending::kOpen);
    } else {
      Save(fs::path(input_text_));
    }
    return;
  }
  if (event.scan == kScanBackspace) {
    // pop_back on an empty string is undefined, hence the test.
    if (!input_text_.empty()) input_text_.pop_back();
  } else if (event.character >= 32 && event.character < 127 && input_text_.size() < 200) {
    // Printable ASCII alone is typed in, and only while the line is under 200 characters. A path
    // that the save prompt put there may already be longer; it can still be shortened.
    input_text_ += static_cast<char>(event.character);
  }
  dirty_ = true;
}

void Editor::HandleKey(const EditEvent& event) {
  const std::uint8_t scan = event.scan;
  const std::uint8_t ch = event.character;
  const bool letter = IsLetterScan(scan);
  // A host may report Ctrl by the modifier or by the character alone: Ctrl+S arrives as character
  // 19. The letter test keeps Enter and Backspace from looking like Ctrl+M and Ctrl+H.
  const bool ctrl = (event.modifiers & EditEvent::kCtrl) != 0 || (letter && ch >= 1 && ch <= 26);
  // A letter key with character 0 is an Alt combination. Keys that are not letters, such as
  // arrows, can have character 0 without Alt and need the modifier bit.
  const bool alt = (event.modifiers & EditEvent::kAlt) != 0 || (letter && ch == 0);
  const bool shift = (event.modifiers & EditEvent::kShift) != 0;
  if (drag_ != Drag::kNone) return;  // a key waits until the button is let go
  message_.clear();
  dirty_ = true;
  // Space turns the next left press on the canvas into a pan. Any other key handled here disarms
  // it, and so does the end of a pan.
  space_armed_ = scan == kScanSpace && !ctrl && !alt;
  if (scan == kScanF1) {
    help_ = true;
    return;
  }
  if (const auto [dx, dy] = Arrow(scan); dx != 0 || dy != 0) {
    // With Alt the arrow names a side of the glyph, which grows by one, or shrinks by one with
    // Shift. Otherwise the pixels move one step, and Shift makes them wrap around.
    if (alt) {
      const Side side = dx < 0   ? Side::kLeft
                        : dx > 0 ? Side::kRight
                        : dy < 0 ? Side::kTop
                                 : Side::kBottom;
      ResizeGlyph(side, shift ? -1 : 1);
    } else {
      ShiftGlyph(dx, dy, shift);
    }
    return;
  }
  if (IsDelete(scan)) {
    if (ctrl) {
      DeleteGlyph();
    } else {
      ClearSelection();
    }
    return;
  }
  if (IsInsert(scan)) {
    AddGlyph();
    return;
  }
  if (ctrl) {
    // Every case returns, so a Ctrl combination never falls through to the plain tool letters
    // below.
    switch (scan) {
      case kScanN:
        Ask(Pending::kNew);
        return;
      case kScanO:
        // Only the prompt opens here; unsaved changes are asked about after Enter, when there is a
        // path to open.
        input_ = Input::kOpen;
        input_text_.clear();
        return;
      case kScanS:
        // A font without a file cannot be saved silently, so plain Ctrl+S also prompts. The
        // current path is offered for editing.
        if (shift || !path_) {
          input_ = Input::kSaveAs;
          input_text_ = path_ ? path_->string() : "";
        } else {
          Save(path_);
        }
        return;
      case kScanZ:
        shift ? Redo() : Undo();
        return;
      case kScanY:
        Redo();
        return;
      case kScanC:
        Copy(false);
        return;
      case kScanX:
        Copy(true);
        return;
      case kScanV:
        Paste();
        return;
      case kScanD:
        DuplicateGlyph();
        return;
      case kScanA: {
        const Image image = CurrentImage();
        selection_ = Rect{0, 0, image.width, image.height};
        // A missing glyph gives a 0x0 image; the selection is dropped rather than left empty,
        // since other commands take a set selection as their area.
        if (selection_->empty()) selection_.reset();
        return;
      }
      case kScanQ:
        Ask(Pending::kQuit);
        return;
      default:
        return;
    }
  }
  if (alt) return;
  switch (scan) {
    case kScanB:
      tool_ = Tool::kPencil;
      return;
    case kScanE:
      tool_ = Tool::kEraser;
      return;
    case kScanL:
      tool_ = Tool::kLine;
      return;
    case kScanR:
      // Tested before tool_ is set: the first R just chooses the tool, and a further R switches
      // between outlined and filled.
      if (tool_ == Tool::kRectangle) filled_rectangles_ = !filled_rectangles_;
      tool_ = Tool::kRectangle;
      return;
    case kScanG:
      tool_ = Tool::kFill;
      return;
    case kScanI:
      tool_ = Tool::kPicker;
      return;
    case kScanM:
      tool_ = Tool::kSelect;
      return;
    case kScanH:
      Flip(true);
      return;
    case kScanV:
      Flip(false);
      return;
    case kScanLeftBracket:
    case kScanPgUp:
      // Adding 255 steps back by one without a negative remainder: code 0 becomes 255 and code 66
      // becomes 65.
      SelectCode((code_ + 255) % 256);
      return;
    case kScanRightBracket:
    case kScanPgDn:
      SelectCode((code_ + 1) % 256);
      return;
    case kScanEsc:
      selection_.reset();
      return;
    default:
      break;
  }
  // Zoom goes by 1 below 8 and by 2 from 8 on, and back the same way: 7, 8, 10 and then 10, 8, 7.
  // The middle of the canvas stays fixed.
  if (ch == '+' || scan == kScanPadPlus || (scan == kScanEquals && ch == '=')) {
    ZoomAround(layout::kCanvasX + layout::kCanvasWidth / 2,
               layout::kCanvasY + layout::kCanvasHeight / 2, zoom_ + (zoom_ < 8 ? 1 : 2));
  } else if (ch == '-' || scan == kScanPadMinus || scan == kScanMinus) {
    ZoomAround(layout::kCanvasX + layout::kCanvasWidth / 2,
               layout::kCanvasY + layout::kCanvasHeight / 2, zoom_ - (zoom_ <= 8 ? 1 : 2));
  }
}

// Sets gx and gy even when it returns false, and they may lie outside the glyph. Drags rely on
// this to go on beyond the canvas edge; the result only tells whether the screen point is on the
// canvas.
bool Editor::ToGlyph(int x, int y, int& gx, int& gy) const {
  gx = FloorDiv(x - origin_x_, zoom_);
  gy = FloorDiv(y - origin_y_, zoom_);
  return x >= layout::kCanvasX && x < layout::kCanvasX + layout::kCanvasWidth &&
         y >= layout::kCanvasY && y < layout::kCanvasY + layout::kCanvasHeight;
}

// The inverse of ToGlyph, aiming at the middle of the pixel: with origin 100 and zoom 10, glyph
// column 3 gives 135, and (135 - 100) / 10 is 3 again.
void Editor::GlyphToScreen(int gx, int gy, int& x, int& y) const {
  x = origin_x_ + gx * zoom_ + zoom_ / 2;
  y = origin_y_ + gy * zoom_ + zoom_ / 2;
}

void Editor::HandlePointer(const EditEvent& event) {
  // Events carry the buttons held, so presses and releases come from comparing with the last
  // state: 1 held before and 3 now gives pressed 2 and released 0.
  const std::uint8_t pressed = static_cast<std::uint8_t>(event.buttons & ~buttons_);
  const std::uint8_t released = static_cast<std::uint8_t>(buttons_ & ~event.buttons);
  int old_gx = 0, old_gy = 0, gx = 0, gy = 0;
  // The old glyph position has to be worked out before the pointer members are overwritten.
  ToGlyph(pointer_x_, pointer_y_, old_gx, old_gy);
  pointer_x_ = event.x;
  pointer_y_ = event.y;
  buttons_ = event.buttons;
  const bool on_canvas = ToGlyph(event.x, event.y, gx, gy);
  if (gx != old_gx || gy != old_gy || pressed != 0 || released != 0) dirty_ = true;
  // Moving over the canvas gives the status line back to the pointer; a
  // question waits for its answer.
  if (on_canvas && (gx != old_gx || gy != old_gy) && pending_ == Pending::kNone &&
      !offering_recovery_ && input_ == Input::kNone)
    message_.clear();
  if (drag_ == Drag::kNone) dirty_ = dirty_ || event.x >= layout::kPanelX;

  if (event.wheel != 0) {
    if (on_canvas) {
      // Applies the steps one at a time because their size changes at 8: three steps up from 7 go
      // 8, 10, 12. ZoomAround does the clamping.
      int zoom = zoom_;
      for (int i = 0; i < std::abs(event.wheel); ++i)
        zoom = event.wheel > 0 ? zoom + (zoom < 8 ? 1 : 2) : zoom - (zoom <= 8 ? 1 : 2);
      ZoomAround(event.x, event.y, zoom);
    } else if (event.x >= layout::kPanelX) {
      WheelPanel(event);
    }
  }

  // Handled apart from the drawing drags: it moves the origin by the distance since the last event
  // and never touches the glyph.
  if (drag_ == Drag::kPan) {
    origin_x_ += event.x - pan_x_;
    origin_y_ += event.y - pan_y_;
    pan_x_ = event.x;
    pan_y_ = event.y;
    dirty_ = true;
    if ((released & (EditEvent::kMiddleButton | EditEvent::kLeftButton)) != 0) {
      drag_ = Drag::kNone;
      // Disarmed so that the next left press draws again instead of panning.
      space_armed_ = false;
    }
    return;
  }
  if (drag_ != Drag::kNone) {
    // The release point is drawn first, so it belongs to the stroke or shape. Pressing or
    // releasing another button meanwhile does not end the drag.
    DragCanvas(gx, gy);
    if ((released & drag_button_) != 0 || event.buttons == 0) ReleaseCanvas();
    return;
  }
  if (pressed == 0) return;
  // The press that closes the help is used up by it and does not draw.
  if (help_) {
    help_ = false;
    dirty_ = true;
    return;
  }
  // While a question or a prompt is open, a press must not edit the font behind it.
  if (pending_ != Pending::kNone || input_ != Input::kNone || offering_recovery_) return;
  message_.clear();
  if (on_canvas) {
    if ((pressed & EditEvent::kMiddleButton) != 0 ||
        ((pressed & EditEvent::kLeftButton) != 0 && space_armed_)) {
      drag_ = Drag::kPan;
      pan_x_ = event.x;
      pan_y_ = event.y;
      return;
    }
    PressCanvas(event, gx, gy);
  } else if (event.x >= layout::kPanelX && event.y >= layout::kMenuHeight) {
    PressPanel(event);
  } else if (event.y < layout::kMenuHeight) {
    // The tool letters of the menu bar choose their tool.
    const int column = event.x / 8;
    // Columns are 8 pixels wide: x from 264 to 271 is column 33, the pencil. The numbers have to
    // match where the menu bar draws its letters.
    static constexpr struct {
      int column;
      Tool tool;
    } kItems[] = {{33, Tool::kPencil},    {35, Tool::kEraser}, {37, Tool::kLine},
                  {39, Tool::kRectangle}, {41, Tool::kFill},   {43, Tool::kPicker},
                  {45, Tool::kSelect}};
    for (const auto& item : kItems)
      if (column == item.column) tool_ = item.tool;
  }
}

// Returns a copy: the picture in progress during a drag, otherwise the glyph in the model. A
// missing glyph gives an empty image, which callers recognise by its empty pixels or zero size.
Image Editor::CurrentImage() const {
  if (work_) return *work_;
  const fontlib::GlyphRecord* glyph = model_.Glyph(code_);
  if (glyph == nullptr) return {};
  return {glyph->width, glyph->height, glyph->pixels};
}

// Begins an edit on a copy of the glyph. Strokes, shapes and moves stay in work_ until
// ReleaseCanvas commits them, so a whole drag is one step to undo; a fill has no drag and commits
// at once.
void Editor::PressCanvas(const EditEvent& event, int gx, int gy) {
  if (!model_.HasGlyph(code_)) return;
  const bool left = (event.buttons & EditEvent::kLeftButton) != 0;
  const bool right = (event.buttons & EditEvent::kRightButton) != 0;
  if (!left && !right) return;
  Image base = CurrentImage();
  // Alt with the left button picks a colour under any tool. A press beside the glyph keeps the
  // current colour.
  if (((event.modifiers & EditEvent::kAlt) != 0 && left) || tool_ == Tool::kPicker) {
    if (base.Contains(gx, gy)) colour_ = base.At(gx, gy);
    dirty_ = true;
    return;
  }
  // The right button draws colour 0 with every drawing tool. If both buttons are down, the left
  // one decides.
  const std::uint8_t value = tool_ == Tool::kEraser || !left ? 0 : colour_;
  drag_value_ = value;
  drag_button_ = left ? EditEvent::kLeftButton : EditEvent::kRightButton;
  start_gx_ = last_gx_ = gx;
  start_gy_ = last_gy_ = gy;
  switch (tool_) {
    case Tool::kPencil:
    case Tool::kEraser:
      work_ = base;
      // Puts the first point now, so that a click without movement leaves a dot.
      work_->Put(gx, gy, value);
      drag_ = Drag::kStroke;
      break;
    case Tool::kLine:
    case Tool::kRectangle:
      // The untouched picture, from which DragCanvas redraws the shape at each move. Calling it at
      // once creates work_ and shows the shape at its starting point.
      base_ = base;
      drag_filled_ = filled_rectangles_ || (event.modifiers & EditEvent::kShift) != 0;
      drag_ = Drag::kShape;
      DragCanvas(gx, gy);
      break;
    case Tool::kFill:
      FloodFill(base, gx, gy, value);
      Commit(base);
      break;
    case Tool::kSelect:
      if (!left) break;
      base_ = base;
      // A press inside the selection moves it; one outside starts a new selection. The pixels are
      // lifted before the drag begins to clear their old place.
      if (selection_ && selection_->Contains(gx, gy)) {
        lifted_ = CopyOut(base, *selection_);
        drag_ = Drag::kMoveSelection;
      } else {
        selection_ = RectBetween(gx, gy, gx, gy);
        drag_ = Drag::kSelectArea;
      }
      break;
    case Tool::kPicker:
      break;
  }
  dirty_ = true;
}

// Strokes add to work_, while shapes and moves start again from base_ each time, so earlier
// positions leave no trace.
void Editor::DragCanvas(int gx, int gy) {
  switch (drag_) {
    case Drag::kStroke:
      // Joins the last point to this one, because a fast pointer skips pixels between events.
      DrawLine(*work_, last_gx_, last_gy_, gx, gy, drag_value_);
      break;
    case Drag::kShape:
      work_ = base_;
      if (tool_ == Tool::kLine) {
        DrawLine(*work_, start_gx_, start_gy_, gx, gy, drag_value_);
      } else {
        DrawRect(*work_, RectBetween(start_gx_, start_gy_, gx, gy), drag_value_, drag_filled_);
      }
      break;
    case Drag::kSelectArea:
      selection_ = RectBetween(start_gx_, start_gy_, gx, gy);
      break;
    case Drag::kMoveSelection: {
      work_ = base_;
      // The old place is cleared before the pixels are pasted; the other way round would erase
      // them where the two places overlap. selection_ itself stays put until the release: at x 2,
      // dragged from 3 to 5, the paste goes to 2 + 5 - 3 = 4.
      DrawRect(*work_, *selection_, 0, true);
      PasteIn(*work_, lifted_, selection_->x + gx - start_gx_, selection_->y + gy - start_gy_);
      break;
    }
    default:
      return;
  }
  last_gx_ = gx;
  last_gy_ = gy;
  dirty_ = true;
}

// Ends the drag and hands its result to the model. It relies on HandlePointer having called
// DragCanvas for the release point, so that last_gx_ and last_gy_ are current.
void Editor::ReleaseCanvas() {
  const Drag drag = drag_;
  drag_ = Drag::kNone;
  dirty_ = true;
  if (drag == Drag::kSelectArea) {
    const Image image = CurrentImage();
    // The area may have been dragged past the glyph; what remains is cut to it, and an empty
    // selection is dropped.
    selection_ = Clip(*selection_, image);
    if (selection_->empty()) selection_.reset();
    return;
  }
  if (drag == Drag::kMoveSelection) {
    // Now the selection follows its pixels, by the whole distance of the drag.
    selection_->x += last_gx_ - start_gx_;
    selection_->y += last_gy_ - start_gy_;
  }
  if (!work_) return;
  const Image image = std::move(*work_);
  // Emptied before the commit, so that CurrentImage reads from the model again.
  work_.reset();
  Commit(image);
  if (selection_) {
    selection_ = Clip(*selection_, image);
    if (selection_->empty()) selection_.reset();
  }
}

void Editor::PressPanel(const EditEvent& event) {
  using namespace layout;
  const int x = event.x - kPanelX;
  const int y = event.y;
  const bool left = (event.buttons & EditEvent::kLeftButton) != 0;
  if (y >= kPaletteY && y < kPaletteY + 16 * kSwatch) {
    // Swatches run 16 to a row: row 2, column 5 is colour 37.
    const int index = (y - kPaletteY) / kSwatch * 16 + x / kSwatch;
    const bool shift = (event.modifiers & EditEvent::kShift) != 0;
    const bool ctrl = (event.modifiers & EditEvent::kCtrl) != 0;
    if (left && shift) {
      // Shift swaps the colours with the pixels following; Ctrl+Shift swaps the palette entries
      // and leaves the pixels' indices alone.
      SwapColours(index, !ctrl);
    } else if (left) {
      colour_ = static_cast<std::uint8_t>(index);
    }
  } else if (y >= kColourY + 16 && y < kColourY + 64) {
    // Three rows of 16 pixels, one per colour component; the left spot lowers it by one, the right
    // one raises it.
    const int component = (y - kColourY - 16) / 16;
    if (x >= 136 && x < 152) ChangeComponent(component, -1);
    if (x >= 160 && x < 176) ChangeComponent(component, 1);
  } else if (y >= kCodesY && y < kCodesY + 16 * kCodeCellHeight) {
    SelectCode((y - kCodesY) / kCodeCellHeight * 16 + x / kCodeCellWidth);
  }
  dirty_ = true;
}

void Editor::WheelPanel(const EditEvent& event) {
  const int y = event.y - layout::kColourY - 16;
  // The same rows as in PressPanel. The test for y >= 0 comes before the division, as -5 / 16 is 0
  // and would pass for the first row.
  if (y >= 0 && y < 48) ChangeComponent(y / 16, event.wheel);
}

// Works in fractions of a glyph pixel, so the point does not snap to a pixel edge. With x 100,
// origin 20 and zoom 8 the point is 10; at zoom 16 the origin becomes 100 - 160 = -60, and (100 +
// 60) / 16 is 10 again.
void Editor::ZoomAround(int x, int y, int new_zoom) {
  // With the clamp in FitView this keeps zoom_ at 1 or more, which the divisions by it need.
  new_zoom = std::clamp(new_zoom, 1, 64);
  if (new_zoom == zoom_) return;
  // The glyph point under (x, y) stays under it.
  const double gx = static_cast<double>(x - origin_x_) / zoom_;
  const double gy = static_cast<double>(y - origin_y_) / zoom_;
  origin_x_ = x - static_cast<int>(std::lround(gx * new_zoom));
  origin_y_ = y - static_cast<int>(std::lround(gy * new_zoom));
  zoom_ = new_zoom;
  dirty_ = true;
}

// Takes the largest whole zoom, up to 32, that leaves 16 pixels spare in each direction, and
// centres the glyph. A zero width or height counts as 1 to avoid dividing by zero; a missing glyph
// is treated as 8x16.
void Editor::FitView() {
  const fontlib::GlyphRecord* glyph = model_.Glyph(code_);
  const int w = glyph != nullptr ? std::max<int>(glyph->width, 1) : 8;
  const int h = glyph != nullptr ? std::max<int>(glyph->height, 1) : 16;
  zoom_ = std::clamp(std::min((layout::kCanvasWidth - 16) / w, (layout::kCanvasHeight - 16) / h), 1,
                     32);
  origin_x_ = layout::kCanvasX + (layout::kCanvasWidth - w * zoom_) / 2;
  origin_y_ = layout::kCanvasY + (layout::kCanvasHeight - h * zoom_) / 2;
  dirty_ = true;
}

// ---- Commands ----------------------------------------------------------------

void Editor::Ask(Pending action) {
  // An unchanged font needs no question and the action runs at once; otherwise it waits in
  // pending_ for HandleAnswer.
  if (!model_.Modified()) {
    Carry(action);
    return;
  }
  pending_ = action;
  Say("Unsaved changes: Y saves them first, N discards them, Esc goes back");
}

// Does not look at unsaved changes: Ask or HandleAnswer must have settled them first.
void Editor::Carry(Pending action) {
  switch (action) {
    case Pending::kQuit:
      finished_ = true;
      break;
    case Pending::kNew:
      NewFont();
      break;
    case Pending::kOpen:
      if (pending_open_) OpenFile(*pending_open_);
      break;
    case Pending::kNone:
      break;
  }
}

void Editor::NewFont() {
  model_ = fontmodel::FontModel();
  path_.reset();
  recovery_written_ = false;
  code_ = 'A';
  colour_ = 1;
  selection_.reset();
  FitView();
  Say("New font");
}

// On a tools::Failure it shows the message, returns false and leaves the current font as it was,
// because model_ is replaced only after reading has succeeded.
bool Editor::OpenFile(const fs::path& path) {
  try {
    if (IsForeignFont(path)) {
      // Not saved over anything: the font gets its .GLY name when it is saved.
      model_ = ImportForeignFont(path);
      model_.MarkUnsaved(model_.palette());
      path_.reset();
      recovery_written_ = false;
      code_ = model_.HasGlyph('A') ? 'A' : ' ';
      colour_ = 1;
      selection_.reset();
      FitView();
      // Opens the save prompt straight away with the new name filled in. Since path_ is empty, a
      // cancelled prompt comes back at the next Ctrl+S.
      input_ = Input::kSaveAs;
      input_text_ = fs::path(path).replace_extension(".GLY").string();
      Say("Imported " + path.string());
      return true;
    }
    const std::vector<std::uint8_t> font = tools::ReadFileBytes(path.string(), fontlib::kFontInput);
    const fs::path palette_path = fontmodel::PalettePathFor(path);
    std::error_code error;
    fontmodel::FontModel model;
    std::string note;
    // The form with an error code does not throw; a palette that cannot be looked up counts as
    // absent, and the font opens in the default colours.
    if (fs::exists(palette_path, error)) {
      const std::vector<std::uint8_t> palette =
          tools::ReadFileBytes(palette_path.string(), fontlib::kPaletteInput);
      model = fontmodel::FontModel::FromBytes(font, path.string(), palette, palette_path.string());
    } else {
      model = fontmodel::FontModel::FromFontBytes(font, path.string());
      note = " (no " + palette_path.filename().string() + ": the default colours)";
    }
    model_ = std::move(model);
    path_ = path;
    recovery_written_ = false;
    code_ = 'A';
    if (!model_.HasGlyph(code_)) {
      // Without an 'A' the lowest code that has a glyph is shown; a font with no glyphs stays at
      // 'A'.
      for (int code = 0; code < 256; ++code)
        if (model_.HasGlyph(code)) {
          code_ = code;
          break;
        }
    }
    colour_ = 1;
    selection_.reset();
    FitView();
    Say("Opened " + path.string() + note);
    OfferRecovery();
    return true;
  } catch (const tools::Failure& failure) {
    Say(failure.what());
    return false;
  }
}

bool Editor::Save(const std::optional<fs::path>& path) {
  if (!path) return false;
  try {
    std::error_code error;
    const fs::path palette_path = fontmodel::PalettePathFor(*path);
    // Compared before path_ changes below, while it still holds the old name.
    const bool is_same = path_ && *path_ == *path;
    // A palette not yet beside the font, or a font saved under a new name,
    // gets its palette written with it.
    model_.Save(*path, palette_path, !is_same || !fs::exists(palette_path, error));
    RemoveRecovery();
    // Set only after the write succeeded, so a failed save under a new name keeps the font tied to
    // its old file.
    path_ = *path;
    Say("Saved " + path->string());
    return true;
  } catch (const tools::Failure& failure) {
    Say(failure.what());
    return false;
  }
}

// The code must be 0..255; callers wrap it. Selection and working picture are in the old glyph's
// coordinates and are dropped with it.
void Editor::SelectCode(int code) {
  code_ = code;
  selection_.reset();
  work_.reset();
  FitView();
}

// Passes on pixels without a size, so the image must have the glyph's own dimensions; ResizeGlyph
// goes through PutGlyph instead.
void Editor::Commit(const Image& image) {
  CommitStep(model_.SetPixels(code_, image.pixels));
}

// The way for edits into the model. The change time moves only if Apply reports that something
// changed.
void Editor::CommitStep(fontmodel::Step step) {
  if (model_.Apply(std::move(step))) Changed();
}

void Editor::Undo() {
  // A copy of the picture, so its size can be compared after the undo. The view is refitted only
  // when the size differs, which otherwise keeps the user's zoom and position.
  const Image before = CurrentImage();
  if (!model_.Undo()) {
    Say("Nothing to undo");
    return;
  }
  Changed();
  const Image after = CurrentImage();
  if (after.width != before.width || after.height != before.height) FitView();
  selection_.reset();
}

void Editor::Redo() {
  const Image before = CurrentImage();
  if (!model_.Redo()) {
    Say("Nothing to redo");
    return;
  }
  Changed();
  const Image after = CurrentImage();
  if (after.width != before.width || after.height != before.height) FitView();
  // The selection may not fit the restored glyph, so it is dropped, as in Undo.
  selection_.reset();
}

void Editor::Copy(bool cut) {
  Image image = CurrentImage();
  if (image.pixels.empty()) return;
  const Rect area = selection_ ? *selection_ : Rect{0, 0, image.width, image.height};
  // Copied before a cut clears the area; the glyph keeps its size and the cut pixels become 0.
  clipboard_ = CopyOut(image, area);
  if (cut) {
    DrawRect(image, area, 0, true);
    Commit(image);
  }
  Say(std::string(cut ? "Cut " : "Copied ") + std::to_string(clipboard_->width) + "x" +
      std::to_string(clipboard_->height));
}

void Editor::Paste() {
  Image image = CurrentImage();
  if (!clipboard_ || image.pixels.empty()) return;
  const int x = selection_ ? selection_->x : 0;
  const int y = selection_ ? selection_->y : 0;
  PasteIn(image, *clipboard_, x, y);
  Commit(image);
  // The pasted area becomes the selection, cut to the glyph: an 8 pixel wide piece pasted at x 4
  // into a glyph 8 wide selects 4 columns. It can then be dragged on from there.
  selection_ = Clip(Rect{x, y, clipboard_->width, clipboard_->height}, image);
  if (selection_->empty()) selection_.reset();
}

// The selection stays after its pixels are set to 0.
void Editor::ClearSelection() {
  if (!selection_) return;
  Image image = CurrentImage();
  DrawRect(image, *selection_, 0, true);
  Commit(image);
}

// Works on the selection, or on the whole glyph if there is none.
void Editor::Flip(bool horizontal) {
  Image image = CurrentImage();
  const Rect area = selection_ ? *selection_ : Rect{0, 0, image.width, image.height};
  horizontal ? FlipHorizontal(image, area) : FlipVertical(image, area);
  Commit(image);
}

void Editor::ShiftGlyph(int dx, int dy, bool wrap) {
  Image image = CurrentImage();
  const Rect area = selection_ ? *selection_ : Rect{0, 0, image.width, image.height};
  Shift(image, area, dx, dy, wrap);
  Commit(image);
}

void Editor::ResizeGlyph(Side side, int amount) {
  if (!model_.HasGlyph(code_)) return;
  const Image resized = Resize(CurrentImage(), side, amount);
  // Committed before FitView, which reads the new size from the model.
  CommitStep(model_.PutGlyph(code_, static_cast<std::uint8_t>(resized.width),
                             static_cast<std::uint8_t>(resized.height), resized.pixels));
  selection_.reset();
  FitView();
  Say("Glyph " + CodeName(code_) + " is " + std::to_string(resized.width) + "x" +
      std::to_string(resized.height));
}

void Editor::AddGlyph() {
  if (model_.HasGlyph(code_)) {
    Say("Code " + CodeName(code_) + " has a glyph already");
    return;
  }
  const fontlib::GlyphRecord* model_glyph = model_.Glyph('A');
  // A new glyph takes the size of 'A', or 8x16 in a font without one.
  const std::uint8_t w = model_glyph != nullptr ? model_glyph->width : 8;
  const std::uint8_t h = model_glyph != nullptr ? model_glyph->height : 16;
  CommitStep(model_.PutGlyph(code_, w, h, {}));
  FitView();
  Say("Added a glyph " + std::to_string(w) + "x" + std::to_string(h) + " at code " +
      CodeName(code_));
}

// code_ stays where it is, so Insert can put a new glyph there.
void Editor::DeleteGlyph() {
  if (!model_.HasGlyph(code_)) return;
  CommitStep(model_.RemoveGlyph(code_));
  selection_.reset();
  Say("Deleted the glyph of code " + CodeName(code_));
}

void Editor::DuplicateGlyph() {
  const fontlib::GlyphRecord* glyph = model_.Glyph(code_);
  if (glyph == nullptr) return;
  // Looks upwards from the next code and wraps past 255, trying the other 255 codes once each:
  // from 250, step 6 is code 0.
  for (int step = 1; step < 256; ++step) {
    const int code = (code_ + step) % 256;
    if (model_.HasGlyph(code)) continue;
    CommitStep(model_.PutGlyph(code, glyph->width, glyph->height, glyph->pixels));
    Say("Copied code " + CodeName(code_) + " to code " + CodeName(code));
    // Comes after the message, which still needs code_ to name the source.
    SelectCode(code);
    return;
  }
  Say("Every code has a glyph");
}

void Editor::ChangeComponent(int component, int delta) {
  fontlib::Palette palette = model_.palette();
  // Refers into the local copy of the palette, three bytes per colour: component 1 of colour 5 is
  // byte 16. The model changes only through the step.
  std::uint8_t& value =
      palette[static_cast<std::size_t>(colour_) * 3 + static_cast<std::size_t>(component)];
  if (value > 63) {
    // A stored 200 drops to 63 at the first step down, however large the step, and a step up
    // leaves it alone.
    if (delta < 0) value = 63;  // a stored value the DAC would cut goes back into range
  } else {
    value = static_cast<std::uint8_t>(std::clamp(value + delta, 0, 63));
  }
  CommitStep(model_.SetPalette(palette));
}

void Editor::SwapColours(int other, bool remap) {
  if (other == colour_) return;
  fontlib::Palette palette = model_.palette();
  for (std::size_t k = 0; k < 3; ++k)
    std::swap(palette[static_cast<std::size_t>(colour_) * 3 + k],
              palette[static_cast<std::size_t>(other) * 3 + k]);
  // Palette and pixel changes are gathered into one step, so a single undo takes back the whole
  // swap.
  fontmodel::Step step = model_.SetPalette(palette);
  if (remap) {
    for (int code = 0; code < 256; ++code) {
      const fontlib::GlyphRecord* glyph = model_.Glyph(code);
      if (glyph == nullptr) continue;
      std::vector<std::uint8_t> pixels = glyph->pixels;
      for (std::uint8_t& pixel : pixels) {
        // One pass with else: replacing one colour and then the other would turn the pixels just
        // changed back again.
        if (pixel == colour_) {
          pixel = static_cast<std::uint8_t>(other);
        } else if (pixel == other) {
          pixel = colour_;
        }
      }
      fontmodel::FontModel::Append(step, model_.SetPixels(code, pixels));
    }
  }
  CommitStep(std::move(step));
  Say("Swapped colours " + std::to_string(colour_) + " and " + std::to_string(other) +
      (remap ? ", pixels follow their colours" : ", pixels keep their indices"));
  // Changed last, because the loops and the message need the old value. The chosen colour then
  // follows its entry to the new index.
  if (remap) colour_ = static_cast<std::uint8_t>(other);
}

}  // namespace edit
