// SPDX-License-Identifier: MIT
// The part of giflib's encoder that the GIF recorder uses, for the browser
// build, where giflib cannot be had. Writes GIF89a with LZW-coded images,
// the same format giflib writes.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#define GIF_OK 1
#define GIF_ERROR 0
#define GRAPHICS_EXT_FUNC_CODE 0xF9
#define APPLICATION_EXT_FUNC_CODE 0xFF
#define DISPOSE_DO_NOT 1
#define NO_TRANSPARENT_COLOR -1

typedef unsigned char GifByteType;
typedef unsigned char GifPixelType;
typedef int GifWord;

typedef struct GifColorType {
  GifByteType Red, Green, Blue;
} GifColorType;

typedef struct ColorMapObject {
  int ColorCount;
  int BitsPerPixel;
  bool SortFlag;
  GifColorType* Colors;
} ColorMapObject;

typedef struct GraphicsControlBlock {
  int DisposalMode;
  bool UserInputFlag;
  int DelayTime;
  int TransparentColor;
} GraphicsControlBlock;

typedef struct GifFileType {
  int Error;
  void* UserData;
  void* Private;
} GifFileType;

typedef int (*OutputFunc)(GifFileType* gif, const GifByteType* bytes, int count);

// The bytes go out through `output` (all of them when the file is closed).
GifFileType* EGifOpen(void* user_data, OutputFunc output, int* error);
void EGifSetGifVersion(GifFileType* gif, bool gif89);
int EGifPutScreenDesc(GifFileType* gif, int width, int height, int colour_resolution,
                      int background, const ColorMapObject* map);
int EGifPutExtensionLeader(GifFileType* gif, int code);
int EGifPutExtensionBlock(GifFileType* gif, int length, const void* data);
int EGifPutExtensionTrailer(GifFileType* gif);
int EGifPutExtension(GifFileType* gif, int code, int length, const void* data);
size_t EGifGCBToExtension(const GraphicsControlBlock* control, GifByteType* extension);
int EGifPutImageDesc(GifFileType* gif, int left, int top, int width, int height, bool interlace,
                     const ColorMapObject* map);
int EGifPutLine(GifFileType* gif, GifPixelType* line, int length);
int EGifCloseFile(GifFileType* gif, int* error);
ColorMapObject* GifMakeMapObject(int colour_count, const GifColorType* colours);
void GifFreeMapObject(ColorMapObject* map);
const char* GifErrorString(int error);
