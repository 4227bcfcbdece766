// SPDX-License-Identifier: MIT
#include "tests/recording/gif_decode.h"

#include <gif_lib.h>

#include <cstring>
#include <stdexcept>

namespace sktest {

// Turns a GIF file into a list of full-canvas RGB pictures, one for each stored image. giflib
// first loads the whole file into memory; the code then looks for the loop block, and paints the
// images in file order onto one shared canvas, copying it after each. Disposal and transparency
// are only reported in the frame's flags; painting does not consult them. The giflib handle is
// closed by hand, so each throw after a successful open must close it first.
Gif DecodeGif(const std::filesystem::path& file) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
  if (gif == nullptr) throw std::runtime_error("cannot open " + file.string());
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    throw std::runtime_error("cannot decode " + file.string());
  }
  Gif result;
  result.width = gif->SWidth;
  result.height = gif->SHeight;
  // The loop block comes before the first image, so giflib keeps it there.
  const auto find_loop = [&](const ExtensionBlock* blocks, int count) {
    for (int i = 0; i < count; ++i) {
      if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11 &&
          std::memcmp(blocks[i].Bytes, "NETSCAPE2.0", 11) == 0) {
        result.loops = true;
      }
    }
  };
  find_loop(gif->ExtensionBlocks, gif->ExtensionBlockCount);
  if (gif->ImageCount > 0) {
    find_loop(gif->SavedImages[0].ExtensionBlocks, gif->SavedImages[0].ExtensionBlockCount);
  }
  // Starts black and lives across the loop, so pixels outside an image's rectangle keep what
  // earlier images painted.
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(result.width * result.height * 3), 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GifFrame frame;
    GraphicsControlBlock control{};
    // An image without a control block keeps the defaults: delay 0 and both flags false.
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
      frame.delay = control.DelayTime;
      frame.do_not_dispose = control.DisposalMode == DISPOSE_DO_NOT;
      frame.transparent = control.TransparentColor != NO_TRANSPARENT_COLOR;
    }
    const GifImageDesc& desc = image.ImageDesc;
    frame.left = desc.Left;
    frame.top = desc.Top;
    frame.width = desc.Width;
    frame.height = desc.Height;
    frame.local_colours = desc.ColorMap != nullptr;
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    // Keeps the canvas writes below in range: on a 320-wide canvas, left 300 with width 20 passes
    // and width 21 throws.
    if (map == nullptr || desc.Left + desc.Width > result.width ||
        desc.Top + desc.Height > result.height) {
      DGifCloseFile(gif, &error);
      throw std::runtime_error("bad frame in " + file.string());
    }
    for (int y = 0; y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const int index = image.RasterBits[y * desc.Width + x];
        if (index >= map->ColorCount) {
          DGifCloseFile(gif, &error);
          throw std::runtime_error("colour index outside the table in " + file.string());
        }
        const GifColorType& colour = map->Colors[index];
        const auto at =
            static_cast<std::size_t>(((desc.Top + y) * result.width + desc.Left + x) * 3);
        canvas[at] = colour.Red;
        canvas[at + 1] = colour.Green;
        canvas[at + 2] = colour.Blue;
      }
    }
    // Copied, not moved, because the next image paints over this same canvas.
    frame.canvas = canvas;
    result.frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &error);
  return result;
}

}  // namespace sktest
