#pragma once
// Skin images: PNG data decoded with libpng into 0xAARRGGBB pixels. Palette, low-bit grey,
// transparency chunks, 16-bit channels, grey and interlaced images all come out as 8-bit RGBA.
// Any thread (no shared state).

#include "editor/draw/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tarvo {

// Null for data of 7 bytes or fewer, without the PNG signature, or that fails to decode.
std::unique_ptr<MemBitmap> DecodePng(const uint8_t* data, size_t size);

// The library's PNG resource `id` (type "PNG"), decoded; null when missing or broken.
std::unique_ptr<MemBitmap> LoadPngResource(int id);

} // namespace tarvo
