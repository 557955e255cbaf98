#pragma once
// Bitmaps the editor draws into and draws from. Rows run top to bottom; `RowSpan` pixels from one
// row to the next. UI thread only.

#include "editor/draw/Pixel.h"

#include <cstddef>

namespace tarvo {

class Bitmap {
public:
    Bitmap() = default;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    virtual ~Bitmap() = default;

    // First pixel of the top row; null while the bitmap holds no pixels.
    virtual Pixel* Bits() = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Pixels from one row to the next, at least the width.
    virtual int RowSpan() const = 0;
    // True when rows are stored bottom-up; false for every kind here.
    virtual bool IsFlipped() const { return false; }
    // True when the size changed. Either dimension 0 frees the pixels.
    virtual bool Resize(int width, int height) = 0;
    // The system drawing context of the bitmap (a Windows memory DC), or null.
    virtual void* DeviceContext() { return nullptr; }
    virtual long Extension(int /*code*/, void* /*data*/) { return 0; }

    const Pixel* Bits() const { return const_cast<Bitmap*>(this)->Bits(); }
    Pixel* Row(int y) { return Bits() + static_cast<ptrdiff_t>(y) * RowSpan(); }
    bool Empty() const { return Width() <= 0 || Height() <= 0 || !Bits(); }
};

// Pixels in memory of our own. The first pixel lies on a 64-byte boundary; rows are the width
// rounded up to a multiple of 4 pixels.
class MemBitmap : public Bitmap {
public:
    MemBitmap() = default;
    MemBitmap(int width, int height) { Resize(width, height); }
    ~MemBitmap() override;

    Pixel* Bits() override { return first_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    int RowSpan() const override { return SpanFor(width_); }
    bool Resize(int width, int height) override;

    static int SpanFor(int width) { return (width + kRowAlignment) & ~kRowAlignment; }

private:
    static constexpr int kRowAlignment = 3; // span = width rounded up to a multiple of 4

    unsigned char* block_ = nullptr; // as allocated
    Pixel* first_ = nullptr;         // block rounded up to 64 bytes
    int width_ = 0;
    int height_ = 0;
    size_t allocated_ = 0; // usable bytes from first_
};

} // namespace tarvo
