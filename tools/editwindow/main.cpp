// SPDX-License-Identifier: MIT
// scrollkit-edit: the mouse font editor in a window. The window is the
// tour's (vpc_tour_window, no SDL in its header); this front only turns its
// events into the editor's and shows the editor's picture when it changed.
// `scrollkit edit FILE` starts it; it is an executable of its own so that
// the scrollkit tool never links SDL. F5 opens the live preview (the font in
// an effect of the pack, in a second window) and F6 moves it to the next
// effect; the core never sees these two keys.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "tools/edit/editor.h"
#include "tools/editwindow/live_preview.h"
#include "vpc/base/exit_status.h"
#include "vpc/hosts/sdl/tour_window.h"

namespace {

using vpc::sdl::TourEvent;

std::optional<edit::EditEvent> Translate(const TourEvent& event) {
  switch (event.kind) {
    case TourEvent::Kind::kKey:
      return edit::EditEvent::Key(event.key.character, event.key.scan, event.modifiers);
    case TourEvent::Kind::kPointer:
      return edit::EditEvent::Pointer(event.x, event.y, event.buttons, event.modifiers,
                                      event.wheel);
    case TourEvent::Kind::kClose:
      return edit::EditEvent::Close();
    case TourEvent::Kind::kNone:
      return edit::EditEvent::Tick();
    default:
      return std::nullopt;  // the tour's own capture keys mean nothing here
  }
}

constexpr std::uint8_t kScanF5 = 0x3F;
constexpr std::uint8_t kScanF6 = 0x40;

std::string Title(const edit::Editor& editor, const editwindow::LivePreview* preview) {
  std::string title = editor.path() ? editor.path()->filename().string() : "untitled";
  if (editor.model().Modified()) title += " *";
  title += " - scrollkit edit";
  if (preview != nullptr) {
    if (preview->on()) {
      title += " - preview: " + std::string(preview->effect()) + " (F6 the next effect)";
    } else if (!preview->trouble().empty()) {
      title += " - " + preview->trouble();
    } else {
      title += " - F5 previews the font in " + std::string(preview->effect());
    }
  }
  return title;
}

}  // namespace

int main(int argc, char** argv) {
  // --tool=PATH: the scrollkit that started the editor, which plays the
  // preview; without it there is no preview.
  std::optional<std::filesystem::path> tool;
  int first = 1;
  if (argc > 1 && std::string_view(argv[1]).starts_with("--tool=")) {
    tool = std::string_view(argv[1]).substr(7);
    first = 2;
  }
  if (argc > first + 1) {
    std::cerr << "usage: scrollkit-edit [--tool=SCROLLKIT] [FONT.GLY]\n";
    return vpc::exit_status::kUsage;
  }
  edit::Editor editor(edit::EditorOptions{{}, edit::DefaultRecoveryFolder(), 3000});
  editor.OpenAtStart(argc == first + 1 ? std::optional<std::filesystem::path>(argv[first])
                                       : std::nullopt);
  std::optional<editwindow::LivePreview> preview;
  if (tool) preview.emplace(*tool);
  const editwindow::LivePreview* shown_preview = preview ? &*preview : nullptr;
  vpc::sdl::TourWindow window;
  std::string error;
  if (!window.Open(Title(editor, shown_preview), error)) {
    std::cerr << "scrollkit edit: " << error << "\n";
    return vpc::exit_status::kNoWindow;
  }
  std::string shown_title = Title(editor, shown_preview);
  int wait_ms = 500;
  while (!editor.Finished()) {
    if (editor.Redraw())
      window.Show(editor.Framebuffer(), edit::kWidth, edit::kHeight, 0, edit::kHeight - 1);
    if (const std::string title = Title(editor, shown_preview); title != shown_title) {
      window.SetTitle(title);
      shown_title = title;
    }
    // A tick at least twice a second keeps the recovery copy's clock going;
    // the preview asks for a shorter wait while a change settles.
    const TourEvent event = window.Wait(wait_ms, {});
    const bool preview_key = preview && event.kind == TourEvent::Kind::kKey &&
                             event.key.character == 0 &&
                             (event.key.scan == kScanF5 || event.key.scan == kScanF6);
    if (preview_key) {
      if (event.key.scan == kScanF5) {
        preview->Toggle(editor.model());
      } else {
        preview->NextEffect(editor.model());
      }
    } else if (const std::optional<edit::EditEvent> translated = Translate(event)) {
      editor.Handle(*translated);
    }
    wait_ms = 500;
    if (preview) {
      const int asked = preview->Follow(editor.model());
      if (asked >= 0 && asked < wait_ms) wait_ms = asked;
    }
  }
  return vpc::exit_status::kOk;
}
