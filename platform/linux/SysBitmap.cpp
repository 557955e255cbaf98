#include "editor/draw/SysBitmap.h"

#include <cstdlib>
#include <cstring>

namespace tarvo {

namespace {
constexpr size_t kPixelAlignment = 64; // bytes; whole cache lines for the row loops
// Beyond any window; larger requests fail like a refused allocation.
constexpr int kMaxSide = 1 << 15;
} // namespace

SysBitmap::SysBitmap() = default;

SysBitmap::~SysBitmap() { Release(); }

void SysBitmap::Release() {
    std::free(section_);
    section_ = nullptr;
    bits_ = nullptr;
    width_ = 0;
    height_ = 0;
    allocatedWidth_ = 0;
    allocatedHeight_ = 0;
}

bool SysBitmap::Resize(int width, int height) {
    const bool sizeChanges = width != width_ || height != height_;
    const bool hadPixels = width_ != 0 || height_ != 0;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        Release();
        return hadPixels;
    }
    if (width <= allocatedWidth_ && height <= allocatedHeight_) {
        width_ = width;
        height_ = height;
        return sizeChanges;
    }
    Release();
    const int rowSpan = (width + 3) & ~3;
    size_t bytes = static_cast<size_t>(rowSpan) * static_cast<size_t>(height) * sizeof(Pixel);
    bytes = (bytes + kPixelAlignment - 1) & ~(kPixelAlignment - 1); // aligned_alloc's rule
    section_ = std::aligned_alloc(kPixelAlignment, bytes);
    if (!section_)
        return hadPixels;
    // Cleared like a fresh Windows DIB section, so renders never show stale memory.
    std::memset(section_, 0, bytes);
    bits_ = static_cast<Pixel*>(section_);
    width_ = width;
    height_ = height;
    allocatedWidth_ = rowSpan;
    allocatedHeight_ = height;
    return true;
}

} // namespace tarvo
