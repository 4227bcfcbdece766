// SPDX-License-Identifier: MIT
// scrollkit-edit: the mouse font editor in a window. The window is the
// tour's (vpc_tour_window, no SDL in its header); this front only turns its
// events into the editor's and shows the editor's picture when it changed.
// `scrollkit edit FILE` starts it; it is an executable of its own so that
// the scrollkit tool never links SDL.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "tools/edit/editor.h"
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

std::string Title(const edit::Editor& editor) {
  std::string title = editor.path() ? editor.path()->filename().string() : "untitled";
  if (editor.model().Modified()) title += " *";
  return title + " - scrollkit edit";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: scrollkit-edit [FONT.GLY]\n";
    return vpc::exit_status::kUsage;
  }
  edit::Editor editor(edit::EditorOptions{{}, edit::DefaultRecoveryFolder(), 3000});
  editor.OpenAtStart(argc == 2 ? std::optional<std::filesystem::path>(argv[1]) : std::nullopt);
  vpc::sdl::TourWindow window;
  std::string error;
  if (!window.Open(Title(editor), error)) {
    std::cerr << "scrollkit edit: " << error << "\n";
    return vpc::exit_status::kNoWindow;
  }
  std::string shown_title = Title(editor);
  while (!editor.Finished()) {
    if (editor.Redraw()) {
      window.Show(editor.Framebuffer(), edit::kWidth, edit::kHeight, 0, edit::kHeight - 1);
      if (const std::string title = Title(editor); title != shown_title) {
        window.SetTitle(title);
        shown_title = title;
      }
    }
    // A tick at least twice a second keeps the recovery copy's clock going.
    const TourEvent event = window.Wait(500, {});
    if (const std::optional<edit::EditEvent> translated = Translate(event))
      editor.Handle(*translated);
  }
  return vpc::exit_status::kOk;
}
