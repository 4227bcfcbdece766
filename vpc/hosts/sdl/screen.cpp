// SPDX-License-Identifier: MIT
#include "vpc/hosts/sdl/screen.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vpc::sdl {

namespace {

// kChooseByDisplay means that the user set neither hint. Only then does Open probe the display and
// give up a renderer that turns out to be software.
enum class Path { kSurface, kRenderer, kChooseByDisplay };

// Any text but "0" and "false" (in any case) counts as on, the empty string too, so callers test
// for null and empty first.
bool IsOff(const char* value) {
  return SDL_strcmp(value, "0") == 0 || SDL_strcasecmp(value, "false") == 0;
}

// The user's choice through SDL's own variables, which always wins.
Path AskedPath() {
  // The driver hint is read before the acceleration hint and settles the matter alone: "software"
  // gives the surface even if acceleration is asked for. An empty hint counts as unset.
  if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER); driver != nullptr && *driver) {
    return SDL_strcasecmp(driver, "software") == 0 ? Path::kSurface : Path::kRenderer;
  }
  const char* acceleration = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  if (acceleration != nullptr && *acceleration) {
    return IsOff(acceleration) ? Path::kSurface : Path::kRenderer;
  }
  return Path::kChooseByDisplay;
}

// False when OpenGL can only be a software rasteriser here: Mesa told so,
// or an X server without direct rendering (DRI2, DRI3), as Xvfb is. Asking
// costs one round trip to the server and loads no GL.
bool DisplayMayAccelerate(SDL_Window* window) {
  if (const char* software = SDL_getenv("LIBGL_ALWAYS_SOFTWARE");
      software != nullptr && *software && !IsOff(software)) {
    return false;
  }
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo reads the version to learn which layout of the struct the caller has, so
  // it must be filled in before the call.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    int opcode = 0;
    int event = 0;
    int error = 0;
    Display* display = info.info.x11.display;
    return XQueryExtension(display, "DRI3", &opcode, &event, &error) != 0 ||
           XQueryExtension(display, "DRI2", &opcode, &event, &error) != 0;
  }
#else
  (void)window;
#endif
  // Other video systems, and a failed query, get the benefit of the doubt: Open creates the
  // renderer and RendererIsSoftware judges it afterwards.
  return true;
}

// True for SDL's own software renderer and for OpenGL on a software
// rasteriser: drawing into the window surface is cheaper than either.
bool RendererIsSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  // Whatever cannot be found out counts as hardware, here and below, so Open keeps the renderer it
  // has.
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (SDL_strcasecmp(info.name, "software") == 0) return true;
  if (SDL_strncasecmp(info.name, "opengl", 6) != 0) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  using GetString = const unsigned char* (*)(unsigned);
  // Fetched through SDL, so this code needs no link to a GL library. glGetString gives null when
  // no context is current, hence the test of its result.
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get_string == nullptr) return false;
  const auto* name = reinterpret_cast<const char*>(get_string(kGlRenderer));
  if (name == nullptr) return false;
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (SDL_strstr(name, software) != nullptr) return true;
  }
  return false;
}

// Surfaces whose pixels are 0x??RRGGBB words take the scaler's output as is.
bool TakesScalerPixels(const SDL_Surface& surface) {
  // The masks describe whole 32-bit words, so the test holds for either byte order. The top byte
  // is ignored; 16-bit and 24-bit surfaces fail and are converted in DrawIntoSurface.
  const SDL_PixelFormat& format = *surface.format;
  return format.BytesPerPixel == 4 && format.Rmask == 0xFF0000u && format.Gmask == 0x00FF00u &&
         format.Bmask == 0x0000FFu;
}

}  // namespace

// Tries the renderer first if it is wanted and falls back to the window surface when none can be
// created, even if the user asked for one. A software renderer is kept only on the user's explicit
// choice. On failure no window is left behind.
bool WindowScreen::Open(const std::string& title, int width, int height) {
  window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                 width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (window_ == nullptr) return false;
  const Path asked = AskedPath();
  const bool renderer_wanted = asked == Path::kRenderer || (asked == Path::kChooseByDisplay &&
                                                            DisplayMayAccelerate(window_.get()));
  if (renderer_wanted && OpenRenderer() && asked == Path::kChooseByDisplay &&
      RendererIsSoftware(renderer_.get())) {
    // The renderer has to go before the surface is requested below: SDL does not support both on
    // one window.
    renderer_.reset();
  }
  if (renderer_ == nullptr) {
    // Without this SDL would back the window surface with an OpenGL texture
    // (a software rasteriser here); a user's own setting still wins.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (SDL_GetWindowSurface(window_.get()) == nullptr) {
      window_.reset();
      return false;
    }
  }
  // Shows black until the first Draw. On the surface path this also empties dest_, so that Draw
  // paints the whole picture.
  Refresh();
  return true;
}

bool WindowScreen::OpenRenderer() {
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
  if (renderer_ == nullptr) return false;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_.get(), &info) == 0) {
    // DrawThroughTexture applies these limits only when they are above 0; a renderer that reports
    // 0 is taken as having none.
    max_texture_w_ = info.max_texture_width;
    max_texture_h_ = info.max_texture_height;
  }
  return true;
}

// Picks the size of the X window out of the raw event. True means that it differs from the size
// last recorded; events of other windows, moves without resizing and other video systems give
// false.
bool WindowScreen::TakeSystemEvent(const SDL_SysWMmsg& message) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (window_ == nullptr || message.subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = message.msg.x11.event;
  if (event.type != ConfigureNotify) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_.get(), &info) != SDL_TRUE ||
      event.xconfigure.window != info.info.x11.window) {
    return false;
  }
  if (event.xconfigure.width == real_w_ && event.xconfigure.height == real_h_) return false;
  real_w_ = event.xconfigure.width;
  real_h_ = event.xconfigure.height;
  // The visible part of the surface may have changed, so the next Draw must not settle for the
  // changed rows.
  has_drawing_ = false;
  return true;
#else
  (void)message;
  return false;
#endif
}

// Asks the X server for the size that TakeSystemEvent otherwise learns from events, for use right
// after a change. If the query fails the last known size stays.
void WindowScreen::CheckRealSize() {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window_ == nullptr || SDL_GetWindowWMInfo(window_.get(), &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return;
  if (attributes.width == real_w_ && attributes.height == real_h_) return;
  real_w_ = attributes.width;
  real_h_ = attributes.height;
  has_drawing_ = false;
#endif
}

// Maps a pointer position to a pixel of the width x height picture. With a 960 x 720 window, 1920
// x 1440 output pixels filled by the picture and a 320 x 200 source, (480, 360) becomes output
// (961, 721) and picture pixel (160, 100). Over the black bars the result lies outside the
// picture, so callers must check the range; with no window or nothing drawn it is (-1, -1).
void WindowScreen::PicturePoint(int x, int y, int width, int height, int& picture_x,
                                int& picture_y) const {
  picture_x = -1;
  picture_y = -1;
  if (window_ == nullptr || dest_.w <= 0 || dest_.h <= 0 || width <= 0 || height <= 0) return;
  // Pointer events come in the window's coordinates, the picture is drawn
  // in output pixels; they differ on a display that scales windows.
  int window_w = 0;
  int window_h = 0;
  SDL_GetWindowSize(window_.get(), &window_w, &window_h);
  int output_w = 0;
  int output_h = 0;
  if (renderer_ != nullptr) {
    SDL_GetRendererOutputSize(renderer_.get(), &output_w, &output_h);
  } else {
    SDL_GetWindowSizeInPixels(window_.get(), &output_w, &output_h);
  }
  const double across = window_w > 0 && output_w > 0 ? double(output_w) / window_w : 1.0;
  const double down = window_h > 0 && output_h > 0 ? double(output_h) / window_h : 1.0;
  // The half takes the middle of the window pixel, which avoids landing on the edge between two
  // picture pixels.
  const double output_x = (x + 0.5) * across - dest_.x;
  const double output_y = (y + 0.5) * down - dest_.y;
  // Floor, not a plain cast: -0.3 must become -1, outside the picture, where a cast would round it
  // to column 0.
  picture_x = static_cast<int>(std::floor(output_x * width / dest_.w));
  picture_y = static_cast<int>(std::floor(output_y * height / dest_.h));
}

const char* WindowScreen::PathName() const {
  SDL_RendererInfo info{};
  if (renderer_ != nullptr && SDL_GetRendererInfo(renderer_.get(), &info) == 0) return info.name;
  return "surface";
}

// The new rectangle is worked out at the next Draw, which then paints everything. Until then
// Refresh on the renderer path shows black.
void WindowScreen::SetIntegerScale(bool on) {
  integer_scale_ = on;
  has_drawing_ = false;
}

Rect WindowScreen::Fit(int output_w, int output_h, int width, int height) const {
  return integer_scale_ ? FitWholePixels(output_w, output_h, width, height)
                        : FitFourThree(output_w, output_h);
}

// Goes from the dependent objects to their owner: texture, renderer, window. surface_ belongs to
// the window and is only compared, never freed; it is cleared so that a later surface at the same
// address is not taken for a known one.
void WindowScreen::Close() {
  texture_.reset();
  renderer_.reset();
  window_.reset();
  surface_ = nullptr;
  has_drawing_ = false;
}

void WindowScreen::SetTitle(const std::string& title) {
  if (window_ != nullptr) SDL_SetWindowTitle(window_.get(), title.c_str());
}

void WindowScreen::ToggleFullscreen() {
  if (window_ == nullptr) return;
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_.get(), fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
  // The switch can resize the window, so its size is fetched at once instead of waiting for the
  // event.
  CheckRealSize();
}

// The changed rows come as an inclusive range and are kept half-open: 10 to 12 becomes {10, 13},
// and 0 to -1 becomes the empty {0, 0}. An empty range still paints everything when has_drawing_
// is false.
void WindowScreen::Draw(std::span<const std::uint32_t> pixels, int width, int height,
                        int first_changed, int last_changed) {
  if (window_ == nullptr || width <= 0 || height <= 0) return;
  // The scaler reads width * height pixels, so a shorter span is ignored. The product is taken in
  // size_t because it could overflow an int.
  if (pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return;
  const Rows changed{std::max(first_changed, 0), std::min(last_changed, height - 1) + 1};
  if (renderer_ != nullptr) {
    DrawThroughTexture(pixels, width, height, changed);
  } else {
    DrawIntoSurface(pixels, width, height, changed);
  }
}

// Turns changed source rows into the output rows to draw. has_drawing_ says whether the target
// still holds a complete picture at the current scale; while it is false every output row is
// returned, whatever changed.
WindowScreen::Rows WindowScreen::PrepareScaler(int width, int height, int output_w, int output_h,
                                               Rows changed) {
  if (!scaler_.IsConfiguredFor(width, height, output_w, output_h)) {
    scaler_.Configure(width, height, output_w, output_h);
    has_drawing_ = false;
  }
  if (!has_drawing_) return {0, output_h};
  if (changed.first >= changed.end) return {};
  // OutputRowsOf takes its last row inclusive, hence the -1. Blended rows at the edges of the band
  // are included, since they show a changed source row too.
  const auto [first, end] = scaler_.OutputRowsOf(changed.first, changed.end - 1);
  return {first, end};
}

void WindowScreen::DrawIntoSurface(std::span<const std::uint32_t> pixels, int width, int height,
                                   Rows changed) {
  // Fetched anew for each drawing: a resize makes SDL replace the surface, and the old pointer is
  // then invalid.
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (surface == nullptr) return;
  // Only the part of the surface inside the real window is seen.
  const int output_w = real_w_ > 0 ? std::min(surface->w, real_w_) : surface->w;
  const int output_h = real_h_ > 0 ? std::min(surface->h, real_h_) : surface->h;
  const Rect dest = Fit(output_w, output_h, width, height);
  // A new surface (the window changed size) starts with black bars; the
  // picture never draws over them, so they stay black.
  if (surface != surface_ || dest != dest_) {
    // This also covers a picture that moved on the same surface, as when integer scaling is
    // switched: old pixels would otherwise remain where bars belong.
    SDL_FillRect(surface, nullptr, 0);
    has_drawing_ = false;
  }
  surface_ = surface;
  dest_ = dest;
  const Rows rows = PrepareScaler(width, height, dest.w, dest.h, changed);
  if (rows.first >= rows.end) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const auto pitch = static_cast<std::size_t>(surface->pitch);
  // Scale expects the address of the first row it draws, not of the picture. With dest.y 60 and
  // rows.first 100 that is surface row 160.
  auto* corner = static_cast<std::uint8_t*>(surface->pixels) +
                 static_cast<std::size_t>(dest.y + rows.first) * pitch +
                 static_cast<std::size_t>(dest.x) * surface->format->BytesPerPixel;
  if (TakesScalerPixels(*surface)) {
    scaler_.Scale(pixels, rows.first, rows.end, corner, pitch);
  } else {
    // Any other pixel format: scale aside, then convert.
    const int count = rows.end - rows.first;
    // SDL's RGB888 has four bytes a pixel with the top one unused, which is just what the scaler
    // writes.
    const auto staging_pitch = static_cast<std::size_t>(dest.w) * 4;
    std::vector<std::uint8_t> staging(staging_pitch * static_cast<std::size_t>(count));
    scaler_.Scale(pixels, rows.first, rows.end, staging.data(), staging_pitch);
    SDL_ConvertPixels(dest.w, count, SDL_PIXELFORMAT_RGB888, staging.data(),
                      static_cast<int>(staging_pitch), surface->format->format, corner,
                      surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // After a full drawing the bars must reach the display as well, so the whole window is sent
  // once.
  if (!has_drawing_) {
    has_drawing_ = true;
    SDL_UpdateWindowSurface(window_.get());
    return;
  }
  // Only the band that changed goes to the display.
  const SDL_Rect band{dest.x, dest.y + rows.first, dest.w, rows.end - rows.first};
  SDL_UpdateWindowSurfaceRects(window_.get(), &band, 1);
}

void WindowScreen::DrawThroughTexture(std::span<const std::uint32_t> pixels, int width, int height,
                                      Rows changed) {
  int output_w = 0;
  int output_h = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &output_w, &output_h);
  dest_ = Fit(output_w, output_h, width, height);
  // A texture larger than the renderer allows is drawn smaller and stretched.
  const int texture_w = max_texture_w_ > 0 ? std::min(dest_.w, max_texture_w_) : dest_.w;
  const int texture_h = max_texture_h_ > 0 ? std::min(dest_.h, max_texture_h_) : dest_.h;
  // A fresh texture has undefined content, so it needs a full drawing. After a failed creation
  // texture_ is null and the next Draw tries again.
  if (texture_ == nullptr || texture_w != texture_w_ || texture_h != texture_h_) {
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888,
                                     SDL_TEXTUREACCESS_STREAMING, texture_w, texture_h));
    texture_w_ = texture_w;
    texture_h_ = texture_h;
    has_drawing_ = false;
    if (texture_ == nullptr) return;
    // The scaler has already done the blending, so the copy must not blur it again. Stretching
    // happens only beyond the limit, for example from 4096 texels to 5000 pixels.
    SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
  }
  const Rows rows = PrepareScaler(width, height, texture_w_, texture_h_, changed);
  if (rows.first < rows.end) {
    const SDL_Rect band{0, rows.first, texture_w_, rows.end - rows.first};
    void* texels = nullptr;
    int pitch = 0;
    // The lock is write-only: old texels may not be there to read, so the whole band has to be
    // written. texels already points at the band's first row and needs no offset.
    if (SDL_LockTexture(texture_.get(), &band, &texels, &pitch) != 0) return;
    scaler_.Scale(pixels, rows.first, rows.end, static_cast<std::uint8_t*>(texels),
                  static_cast<std::size_t>(pitch));
    SDL_UnlockTexture(texture_.get());
    has_drawing_ = true;
  }
  // Presents even if no row changed. The back buffer is undefined after a present, so Refresh
  // builds the complete frame from the texture each time.
  Refresh();
}

// Shows the last picture again without new pixels. On the surface path the surface itself holds
// that picture; on the renderer path the texture does.
void WindowScreen::Refresh() {
  if (window_ == nullptr) return;
  if (renderer_ == nullptr) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (surface == nullptr) return;
    if (surface != surface_) {
      SDL_FillRect(surface, nullptr, 0);
      surface_ = surface;
      // A replaced surface has lost the picture. As surface_ now matches, only the emptied dest_
      // makes the next DrawIntoSurface notice and paint it all.
      dest_ = {};
    }
    SDL_UpdateWindowSurface(window_.get());
    return;
  }
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer_.get());
  // Without a complete drawing the texture's content may be undefined or out of date, so only the
  // black frame is presented.
  if (texture_ != nullptr && has_drawing_) {
    const SDL_Rect dest{dest_.x, dest_.y, dest_.w, dest_.h};
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &dest);
  }
  SDL_RenderPresent(renderer_.get());
}

}  // namespace vpc::sdl
