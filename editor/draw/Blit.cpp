/*
 * Copies and fills pixel rectangles, blended by a weight from 0 to 1. BlitImage clips with
 * ClipBlit and then dispatches on the low 16 bits of `mode`: kBlitCopy gives a plain or weighted
 * copy, or an alpha copy when kBlitUseAlpha is set, and kBlitAdd or kBlitDodge give those effects.
 * Any other operation draws nothing. FillRectangle clips by itself and has shift-and-mask
 * shortcuts for the weights 0.5, 0.25 and 0.75. Blending works on each byte of a 32-bit pixel,
 * with the alpha in the top byte.
 */
#include "editor/draw/Blit.h"
#include "editor/draw/BlendWeight.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarvo {

namespace {

// The operation is the low 16 bits of `mode`, and flags such as kBlitUseAlpha sit above them.
constexpr int kModeOperation = 0xFFFF;

int ByteAt(Pixel p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }
Pixel ByteTo(int value, int shift) { return static_cast<Pixel>(value & 0xFF) << shift; }

// Byte s moved toward d by keep/256 (keep 0: s, keep 256: d); the division truncates toward zero.
int Mix(int s, int d, int keep) { return s + (d - s) * keep / 256; }

// Halves both words' bytes and adds them: (d >> 1) + (s >> 1) per byte, without carries.
Pixel HalfAndHalf(Pixel d, Pixel s) { return ((d >> 1) & 0x7F7F7F7Fu) + ((s >> 1) & 0x7F7F7F7Fu); }
// These shortcuts drop the low bits of each byte: 255 gives 63 and 127, so Half plus two Quarters
// of 255 is 253, not 255.
Pixel Quarter(Pixel p) { return (p >> 2) & 0x3F3F3F3Fu; }
Pixel Half(Pixel p) { return (p >> 1) & 0x7F7F7F7Fu; }

const Pixel* SourceRow(const Bitmap& source, int y) {
    return source.Bits() + static_cast<ptrdiff_t>(y) * source.RowSpan();
}

// The copied area once both bitmaps have cut it.
struct BlitGeometry {
    int sourceX = 0;
    int sourceY = 0;
    int destX = 0;
    int destY = 0;
    int width = 0;
    int height = 0;
};

// 64-bit arithmetic: coordinates near the int limits must not wrap into the bitmaps.
bool ClipBlit(const Bitmap& dest, const Bitmap& source, int x, int y, const BlitRect* area,
              BlitGeometry& g) {
    // The source rectangle starts as the whole source bitmap. The optional area narrows it to the
    // part inside the source.
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = source.Width();
    int64_t bottom = source.Height();
    int64_t destX = x;
    int64_t destY = y;
    // Example: an area with left -3 starts the source at 0 and moves destX right by 3.
    if (area) {
        left = std::max<int64_t>(area->left, 0);
        top = std::max<int64_t>(area->top, 0);
        right = std::min<int64_t>(area->right, right);
        bottom = std::min<int64_t>(area->bottom, bottom);
        // An area reaching before the source keeps its pixels where they were meant to land.
        destX += left - area->left;
        destY += top - area->top;
    }
    // A negative destination position skips the same number of source columns or rows. For
    // example, x -5 starts at source column 5 and destination 0.
    if (destX < 0) {
        left -= destX;
        destX = 0;
    }
    if (destY < 0) {
        top -= destY;
        destY = 0;
    }
    // The width is cut both by the source rectangle and by the room left in the destination. An
    // inverted area or a position past the destination's edge gives 0 or less, and nothing is
    // copied.
    const int64_t width = std::min(right - left, dest.Width() - destX);
    const int64_t height = std::min(bottom - top, dest.Height() - destY);
    if (width <= 0 || height <= 0)
        return false;
    g = {static_cast<int>(left),  static_cast<int>(top),   static_cast<int>(destX),
         static_cast<int>(destY), static_cast<int>(width), static_cast<int>(height)};
    return true;
}

void CopyRows(Bitmap& dest, const Bitmap& source, const BlitGeometry& g, float weight) {
    // A factor below 1 means nothing would change, which covers negative and NaN weights.
    const int k = BlendFactor(weight);
    if (k < 1)
        return;
    for (int row = 0; row < g.height; ++row) {
        const Pixel* s = SourceRow(source, g.sourceY + row) + g.sourceX;
        Pixel* d = dest.Row(g.destY + row) + g.destX;
        // The branches are ordered: a full copy first, then the exact half, then the general mix
        // with keep = 256 - k.
        if (weight >= 1.0f) {
            // memmove: a bitmap may be blitted onto itself.
            std::memmove(d, s, static_cast<size_t>(g.width) * sizeof(Pixel));
        } else if (weight == 0.5f) {
            for (int i = 0; i < g.width; ++i)
                d[i] = HalfAndHalf(d[i], s[i]);
        } else {
            // Example: a weight of 0.25 gives k 64 and keep 192, so a source byte of 200 over 100
            // gives 200 + (-100×192)/256 = 125.
            const int keep = 256 - k;
            for (int i = 0; i < g.width; ++i) {
                Pixel out = 0;
                for (int shift = 0; shift < 32; shift += 8)
                    out |= ByteTo(Mix(ByteAt(s[i], shift), ByteAt(d[i], shift), keep), shift);
                d[i] = out;
            }
        }
    }
}

// Blends one source pixel with alpha `sa`, which is never 0 here, over `d`. The alpha adds up and
// is capped at 255. Colour bytes keep part of the destination, and that part shrinks as the source
// alpha grows.
Pixel AlphaPixel(Pixel d, Pixel s, int sa, bool fullWeight, int k) {
    const int da = PixelAlpha(d);
    int alpha = 0;
    int keep = 0; // how much of the destination colour stays, in 1/256
    if (fullWeight) {
        // An opaque source at full weight replaces the pixel outright.
        if (sa == 255)
            return s | 0xFF000000u;
        alpha = std::min(255, sa + da);
        keep = 255 - sa;
    } else {
        // The weight and the source alpha combine into h. For example, k 128 with sa 255 gives h
        // 128, so half of the source colour goes in.
        const int h = k * (sa + 1) / 256;
        alpha = std::min(255, h + da);
        keep = 256 - h;
    }
    Pixel out = ByteTo(alpha, 24);
    for (int shift = 0; shift < 24; shift += 8) {
        const int sb = ByteAt(s, shift);
        out |= ByteTo(Mix(sb, ByteAt(d, shift), keep), shift);
    }
    return out;
}

void AlphaRows(Bitmap& dest, const Bitmap& source, const BlitGeometry& g, float weight) {
    const bool fullWeight = weight >= 1.0f;
    const int k = BlendFactor(weight);
    if (k < 1)
        return;
    for (int row = 0; row < g.height; ++row) {
        const Pixel* s = SourceRow(source, g.sourceY + row) + g.sourceX;
        Pixel* d = dest.Row(g.destY + row) + g.destX;
        for (int i = 0; i < g.width; ++i) {
            const int sa = PixelAlpha(s[i]);
            // Fully transparent source pixels leave the destination untouched.
            if (sa != 0)
                d[i] = AlphaPixel(d[i], s[i], sa, fullWeight, k);
        }
    }
}

// Add and colour dodge, which no control of this editor uses: each colour byte moves toward the
// effect's result by h/256, h the weight factor (times the source alpha with kBlitUseAlpha).
int AddByte(int d, int s) { return std::min(255, d + s); }
// A source byte of 255 saturates any non-zero destination byte to 255 and avoids dividing by zero.
int DodgeByte(int d, int s) {
    return s >= 255 ? (d > 0 ? 255 : 0) : std::min(255, d * 255 / (255 - s));
}

void EffectRows(Bitmap& dest, const Bitmap& source, const BlitGeometry& g, float weight,
                int operation, bool useAlpha) {
    const int k = BlendFactor(weight);
    if (k < 1)
        return;
    for (int row = 0; row < g.height; ++row) {
        const Pixel* s = SourceRow(source, g.sourceY + row) + g.sourceX;
        Pixel* d = dest.Row(g.destY + row) + g.destX;
        for (int i = 0; i < g.width; ++i) {
            const int sa = PixelAlpha(s[i]);
            if (useAlpha && sa == 0)
                continue;
            // Without kBlitUseAlpha every pixel moves by the weight alone, and the destination
            // alpha is kept as it was.
            const int h = useAlpha ? k * (sa + 1) / 256 : k;
            const int da = PixelAlpha(d[i]);
            Pixel out = ByteTo(useAlpha ? std::min(255, h + da) : da, 24);
            for (int shift = 0; shift < 24; shift += 8) {
                const int db = ByteAt(d[i], shift);
                const int sb = ByteAt(s[i], shift);
                const int effect = operation == kBlitAdd ? AddByte(db, sb) : DodgeByte(db, sb);
                // For example, an add with db 100, sb 100 and h 128 gives an effect of 200, and
                // the byte becomes 100 + 100×128/256 = 150.
                out |= ByteTo(db + (effect - db) * h / 256, shift);
            }
            d[i] = out;
        }
    }
}

} // namespace

void BlitImage(Bitmap* dest, const Bitmap* source, int x, int y, const BlitRect* area, float weight,
               int mode) {
    // Null or empty bitmaps and a weight of exactly zero draw nothing.
    if (!dest || !source || weight == 0.0f || dest->Empty() || source->Empty())
        return;
    BlitGeometry g;
    if (!ClipBlit(*dest, *source, x, y, area, g))
        return;
    // The operation must match one of the listed values exactly. Unknown or unused operations fall
    // through and leave the destination unchanged.
    const int operation = mode & kModeOperation;
    const bool useAlpha = (mode & kBlitUseAlpha) != 0;
    if (operation == kBlitCopy) {
        if (useAlpha)
            AlphaRows(*dest, *source, g, weight);
        else
            CopyRows(*dest, *source, g, weight);
    } else if (operation == kBlitAdd || operation == kBlitDodge) {
        EffectRows(*dest, *source, g, weight, operation, useAlpha);
    }
    // Multiply, overlay and the colour adjustment are not reached by this editor: nothing.
}

void FillRectangle(Bitmap* dest, int x, int y, int width, int height, Pixel pixel, float weight,
                   int mode) {
    if (!dest || dest->Empty())
        return;
    // The clipping uses 64-bit values, so x + width cannot overflow near the int limits.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + width, dest->Width());
    const int64_t bottom = std::min<int64_t>(int64_t{y} + height, dest->Height());
    if (right <= left || bottom <= top)
        return;
    // With kBlitUseAlpha the pixel's own alpha scales the weight. For example, alpha 128 at weight
    // 1 gives about 0.502 and takes the general mix, not the full fill.
    if (mode & kBlitUseAlpha)
        weight *= static_cast<float>(PixelAlpha(pixel)) / 255.0f;
    const int k = BlendFactor(weight);
    if (k < 1)
        return;

    const int count = static_cast<int>(right - left);
    for (int64_t row = top; row < bottom; ++row) {
        Pixel* d = dest->Row(static_cast<int>(row)) + left;
        // Only weights that are exactly 1 or more, 0.5, 0.25 or 0.75 take the shortcuts; any other
        // weight takes the per-byte mix below.
        if (weight >= 1.0f) {
            std::fill(d, d + count, pixel);
        } else if (weight == 0.5f) {
            for (int i = 0; i < count; ++i)
                d[i] = HalfAndHalf(d[i], pixel);
        } else if (weight == 0.25f) {
            // This is about three quarters of the destination plus a quarter of the fill pixel.
            for (int i = 0; i < count; ++i)
                d[i] = Half(d[i]) + Quarter(d[i]) + Quarter(pixel);
        } else if (weight == 0.75f) {
            // This is about three quarters of the fill pixel plus a quarter of the destination.
            for (int i = 0; i < count; ++i)
                d[i] = Half(pixel) + Quarter(pixel) + Quarter(d[i]);
        } else {
            const int keep = 256 - k;
            for (int i = 0; i < count; ++i) {
                // The alpha byte moves toward k, not toward the pixel's own alpha.
                Pixel out = ByteTo(k + (PixelAlpha(d[i]) - k) * keep / 256, 24);
                for (int shift = 0; shift < 24; shift += 8)
                    out |= ByteTo(Mix(ByteAt(pixel, shift), ByteAt(d[i], shift), keep), shift);
                d[i] = out;
            }
        }
    }
}

} // namespace tarvo
