#pragma once
// The editor's back buffer: a bitmap the window system can show directly. On Windows a 32-bit
// top-down DIB section selected into its own memory device context; on Linux memory that the X11
// backend hands to XPutImage. The platform backend implements this class
// (platform/<system>/SysBitmap.cpp). UI thread only.

#include "editor/draw/Bitmap.h"

namespace tarvo {

class SysBitmap : public Bitmap {
public:
    SysBitmap();
    SysBitmap(int width, int height) : SysBitmap() { Resize(width, height); }
    ~SysBitmap() override;

    Pixel* Bits() override { return bits_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // The allocated width, rounded up to a multiple of 4.
    int RowSpan() const override { return allocatedWidth_; }
    // Sizes that fit the allocation only change width and height; larger ones reallocate.
    bool Resize(int width, int height) override;
    void* DeviceContext() override { return deviceContext_; }

private:
    void Release();

    Pixel* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int allocatedWidth_ = 0;
    int allocatedHeight_ = 0;
    void* deviceContext_ = nullptr;  // Windows: the memory DC; Linux: none
    void* section_ = nullptr;        // Windows: the DIB section; Linux: the pixel block
    void* previousObject_ = nullptr; // Windows: what the DC held before the section
};

} // namespace tarvo
