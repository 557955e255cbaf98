#pragma once
// Compositing onto bitmaps in integer arithmetic per byte. Everything is clipped to both bitmaps:
// requests outside them, or with missing bitmaps, do nothing. UI thread only.

#include "editor/draw/Bitmap.h"

namespace tarvo {

// Blit modes. The low bits choose the operation; kBlitUseAlpha composes by the source alpha.
static constexpr int kBlitCopy = 0;
static constexpr int kBlitAdd = 1;
static constexpr int kBlitDodge = 2;
static constexpr int kBlitUseAlpha = 0x10000;
static constexpr int kBlitAlpha = kBlitCopy | kBlitUseAlpha;

// Source area in source pixels; right and bottom exclusive.
struct BlitRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Copies `source` (the whole of it, or `area` limited to its size) onto `dest` with its top-left
// at (x, y). A negative x or y starts that far into the source.
void BlitImage(Bitmap* dest, const Bitmap* source, int x, int y, const BlitRect* area, float weight,
               int mode);

// Fills (x, y, width, height) limited to the bitmap with `pixel` at `weight`.
void FillRectangle(Bitmap* dest, int x, int y, int width, int height, Pixel pixel, float weight,
                   int mode);

} // namespace tarvo
