#include "editor/draw/Bitmap.h"

#include <cstdint>
#include <cstdlib>

namespace tarvo {

namespace {
constexpr size_t kFirstPixelAlignment = 64; // bytes; whole cache lines for the row loops
constexpr size_t kAlignmentSlack = kFirstPixelAlignment - 1;
// Far beyond any editor surface (1096 × 586 is 2.5 MB). Larger requests fail like a refused
// allocation instead of asking the allocator for gigabytes, and keep `SpanFor` inside int.
constexpr int kMaxSide = 1 << 20;
constexpr size_t kMaxBytes = size_t{1} << 30;
} // namespace

MemBitmap::~MemBitmap() { std::free(block_); }

bool MemBitmap::Resize(int width, int height) {
    const bool sizeChanges = width != width_ || height != height_;
    const bool hadPixels = width_ != 0 || height_ != 0;
    const auto release = [this, hadPixels] {
        std::free(block_);
        block_ = nullptr;
        first_ = nullptr;
        allocated_ = 0;
        width_ = 0;
        height_ = 0;
        return hadPixels;
    };
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return release();

    const size_t needed =
        static_cast<size_t>(SpanFor(width)) * static_cast<size_t>(height) * sizeof(Pixel);
    if (needed > kMaxBytes)
        return release();
    if (needed > allocated_) {
        // The first block is exact; growth takes a quarter more so a surface that keeps growing
        // does not reallocate at every step.
        const size_t wanted = block_ ? needed + needed / 4 : needed;
        std::free(block_);
        // Zeroed: a fresh bitmap is transparent black, never stale memory.
        block_ = static_cast<unsigned char*>(std::calloc(1, wanted + kAlignmentSlack));
        if (!block_)
            return release();
        const uintptr_t address = reinterpret_cast<uintptr_t>(block_);
        const uintptr_t aligned = (address + kAlignmentSlack) & ~uintptr_t{kAlignmentSlack};
        first_ = reinterpret_cast<Pixel*>(aligned);
        allocated_ = wanted + kAlignmentSlack - (aligned - address);
    }
    width_ = width;
    height_ = height;
    return sizeChanges;
}

} // namespace tarvo
