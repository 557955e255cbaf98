/*
 * Keeps a 32-bit top-down DIB section selected into a memory DC, so pixels can be written through
 * bits_ and drawn with GDI. Resize reuses the allocation when the new size fits inside it and
 * makes a new section only to grow; its result says whether the visible size changed.
 */
#include "editor/draw/SysBitmap.h"

#include <windows.h>

namespace tarvo {

namespace {
// Beyond any window; larger requests fail like a refused section.
constexpr int kMaxSide = 1 << 15;
} // namespace

// The DC lives as long as the object; Resize fails while it is null.
SysBitmap::SysBitmap() { deviceContext_ = CreateCompatibleDC(nullptr); }

SysBitmap::~SysBitmap() {
    Release();
    if (deviceContext_)
        DeleteDC(static_cast<HDC>(deviceContext_));
}

void SysBitmap::Release() {
    if (section_) {
        // A bitmap selected into a DC cannot be deleted: hand the DC its first one back.
        SelectObject(static_cast<HDC>(deviceContext_), static_cast<HGDIOBJ>(previousObject_));
        DeleteObject(static_cast<HGDIOBJ>(section_));
    }
    section_ = nullptr;
    previousObject_ = nullptr;
    bits_ = nullptr;
    width_ = 0;
    height_ = 0;
    allocatedWidth_ = 0;
    allocatedHeight_ = 0;
}

bool SysBitmap::Resize(int width, int height) {
    const bool sizeChanges = width != width_ || height != height_;
    const bool hadPixels = width_ != 0 || height_ != 0;
    // An invalid size drops the pixels, and the result is true only if there were any.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || !deviceContext_) {
        Release();
        return hadPixels;
    }
    if (width <= allocatedWidth_ && height <= allocatedHeight_) {
        width_ = width;
        height_ = height;
        return sizeChanges;
    }
    Release();
    // Width is rounded up to a multiple of 4 pixels; e.g. 101 becomes 104, which is kept as the
    // allocated width.
    const int rowSpan = (width + 3) & ~3;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = rowSpan;
    info.bmiHeader.biHeight = -height; // negative: rows top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC dc = static_cast<HDC>(deviceContext_);
    const HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The old pixels were already released above, so hadPixels tells whether this failure changed
    // anything.
    if (!section || !bits) {
        if (section)
            DeleteObject(section);
        return hadPixels;
    }
    previousObject_ = SelectObject(dc, section);
    section_ = section;
    bits_ = static_cast<Pixel*>(bits);
    width_ = width;
    height_ = height;
    allocatedWidth_ = rowSpan;
    allocatedHeight_ = height;
    return true;
}

} // namespace tarvo
