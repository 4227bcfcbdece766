// SPDX-License-Identifier: MIT
// The window that shows the PC's screen: a 4:3 picture with black bars,
// sharply scaled (sdl_scale.h) to whatever size the window has.
//
// Where the only OpenGL is a software rasteriser (an X server without direct
// rendering, such as Xvfb, or Mesa's llvmpipe, softpipe or swrast), or when
// asked for (SDL_RENDER_DRIVER=software, SDL_FRAMEBUFFER_ACCELERATION=0), the
// picture is scaled straight into the window's own surface: no GL at all,
// and only the band that changed goes to the X server. Otherwise it goes
// through a streaming texture of the renderer, the cheap way with a GPU.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "vpc/hosts/sdl/scale.h"

namespace vpc::sdl {

class WindowScreen {
 public:
  // Opens the window (SDL's video must be started); false when it cannot,
  // with the reason in SDL_GetError().
  bool Open(const std::string& title, int width, int height);
  bool IsOpen() const { return window_ != nullptr; }
  SDL_Window* Handle() const { return window_.get(); }
  void Close();
  void SetTitle(const std::string& title);
  void ToggleFullscreen();
  bool Fullscreen() const { return fullscreen_; }
  // Scales a width x height picture of 0x00RRGGBB pixels into the window
  // and shows it. Only rows first_changed .. last_changed differ from the
  // last drawing; the whole picture is drawn anew when the window changed.
  void Draw(std::span<const std::uint32_t> pixels, int width, int height, int first_changed,
            int last_changed);
  // Shows the last drawing again (the window was uncovered).
  void Refresh();
  // Whole-number pixel sizes (FitWholePixels) instead of the 4:3 fit.
  void SetIntegerScale(bool on);
  bool IntegerScale() const { return integer_scale_; }
  // The rectangle the picture was last drawn into, in output pixels.
  Rect PictureArea() const { return dest_; }
  // Where the window's point (x, y), in the coordinates of SDL's pointer
  // events, falls in a width x height picture drawn into PictureArea(): in
  // the picture's own pixels, below 0 or past its size outside it (and -1
  // before anything was drawn).
  void PicturePoint(int x, int y, int width, int height, int& picture_x, int& picture_y) const;
  // "surface" or the renderer's name: how the picture reaches the screen.
  const char* PathName() const;
  // Takes the window system's own event; true when it tells that the window
  // really has another size than SDL believes (an X server without a window
  // manager ignores a fullscreen request, but SDL's surface grows anyway).
  bool TakeSystemEvent(const SDL_SysWMmsg& message);
  // Asks the window system for the window's real size (after a fullscreen
  // switch or a size change that SDL reported).
  void CheckRealSize();

 private:
  struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  };
  struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  };
  struct TextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
  };

  struct Rows {
    int first = 0;
    int end = 0;
  };
  void DrawIntoSurface(std::span<const std::uint32_t> pixels, int width, int height, Rows changed);
  void DrawThroughTexture(std::span<const std::uint32_t> pixels, int width, int height,
                          Rows changed);
  // Prepares the scaler; returns the output rows to draw (all of them when
  // the scaler was set up anew).
  Rows PrepareScaler(int width, int height, int output_w, int output_h, Rows changed);
  Rect Fit(int output_w, int output_h, int width, int height) const;
  bool OpenRenderer();

  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;  // null: surface drawing
  std::unique_ptr<SDL_Texture, TextureDeleter> texture_;
  int max_texture_w_ = 0;
  int max_texture_h_ = 0;
  int texture_w_ = 0;
  int texture_h_ = 0;
  SDL_Surface* surface_ = nullptr;  // the window surface last drawn into
  Rect dest_;
  bool has_drawing_ = false;
  bool fullscreen_ = false;
  bool integer_scale_ = false;
  // The window's size as the window system last reported it (0: not known).
  int real_w_ = 0;
  int real_h_ = 0;
  SharpScaler scaler_;
};

}  // namespace vpc::sdl
