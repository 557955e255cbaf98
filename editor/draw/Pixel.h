#pragma once
// The one pixel format of all drawing: a 32-bit word 0xAARRGGBB (bytes blue, green, red, alpha in
// memory), straight alpha.

#include <cstdint>

namespace tarvo {

using Pixel = uint32_t;

// A colour as the editor's records hold it: each channel 0..255.
struct ArgbColor {
    int32_t alpha = 255;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;

    friend bool operator==(const ArgbColor&, const ArgbColor&) = default;
};

constexpr Pixel PackPixel(int32_t a, int32_t r, int32_t g, int32_t b) {
    return (static_cast<Pixel>(a & 0xFF) << 24) | (static_cast<Pixel>(r & 0xFF) << 16) |
           (static_cast<Pixel>(g & 0xFF) << 8) | static_cast<Pixel>(b & 0xFF);
}
constexpr Pixel PackPixel(const ArgbColor& c) { return PackPixel(c.alpha, c.red, c.green, c.blue); }

constexpr int PixelAlpha(Pixel p) { return static_cast<int>(p >> 24); }
constexpr int PixelRed(Pixel p) { return static_cast<int>((p >> 16) & 0xFF); }
constexpr int PixelGreen(Pixel p) { return static_cast<int>((p >> 8) & 0xFF); }
constexpr int PixelBlue(Pixel p) { return static_cast<int>(p & 0xFF); }

} // namespace tarvo
