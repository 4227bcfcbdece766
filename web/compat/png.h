// SPDX-License-Identifier: MIT
// The part of libpng's simplified API that the capture code uses (an 8-bit
// RGB picture written to memory), for the browser build,
// where libpng cannot be had. The file is a plain PNG: one IDAT of stored
// (uncompressed) deflate blocks.
#pragma once

#include <stdint.h>

#include <stddef.h>

typedef uint32_t png_uint_32;
typedef size_t png_alloc_size_t;

#define PNG_IMAGE_VERSION 1
#define PNG_FORMAT_RGB 2

typedef struct {
  void* opaque;
  png_uint_32 version;
  png_uint_32 width;
  png_uint_32 height;
  png_uint_32 format;
  png_uint_32 flags;
  png_uint_32 colormap_entries;
  png_uint_32 warning_or_error;
  char message[64];
} png_image;

// With memory == NULL: only the size the PNG needs, in *size.
int png_image_write_to_memory(png_image* image, void* memory, png_alloc_size_t* size,
                              int convert_to_8bit, const void* buffer, int row_stride,
                              const void* colormap);
#define png_image_write_get_memory_size(image, size, convert_to_8bit, buffer, row_stride, \
                                        colormap)                                         \
  png_image_write_to_memory(&(image), 0, &(size), convert_to_8bit, buffer, row_stride, colormap)
void png_image_free(png_image* image);
