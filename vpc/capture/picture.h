// SPDX-License-Identifier: MIT
// Pictures of the screen: mode 13h through the DAC, text mode through the
// 8x16 character font and the 16 text colours. The picture record and the
// DAC's colour conversion are the base's (vpc/base/rgb_picture.h, colour.h).
#pragma once

#include <string>

#include "vpc/base/colour.h"
#include "vpc/base/rgb_picture.h"
#include "vpc/core/state.h"

namespace vpc {

// 320x200 (mode 13h) or 640x400 (text mode), each pixel scale x scale.
Picture RenderPicture(const MachineState& state, unsigned scale = 1);
// The same into `picture`, reusing its pixel buffer: a host that draws every
// frame keeps one Picture and takes no memory per frame.
void RenderPictureInto(const MachineState& state, unsigned scale, Picture& picture);
// Writes an 8-bit RGB PNG beside `path` and renames it into place; returns
// false and "cannot write PATH: REASON" when it cannot (the old file stays).
bool WritePng(const std::string& path, const Picture& picture, std::string& error);

}  // namespace vpc
