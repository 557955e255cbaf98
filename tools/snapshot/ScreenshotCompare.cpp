/*
 * Judges a render against a reference in two passes. The first builds a mask of text pixels,
 * meaning every pixel where the render or the reference differs from the textless render, grown by
 * one pixel. The second counts differences: pixels under the mask need only match within a faint
 * shade, and every other pixel must match exactly. MarkDifferences paints mismatches for viewing.
 */
#include "ScreenshotCompare.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tarvo::snapshot {

namespace {
// This keeps the low 24 colour bits, so the top byte, alpha, never counts.
constexpr Pixel kColourMask = 0x00FFFFFF;
// Differences up to this much in every channel count as the same shade of text.
constexpr int kFaintDifference = 24;

// RowSpan is counted in pixels. There is no bounds check, so x and y must lie inside the bitmap.
Pixel At(const Bitmap& b, int x, int y) {
    return b.Bits()[static_cast<size_t>(y) * b.RowSpan() + x] & kColourMask;
}

bool Faint(Pixel a, Pixel b) {
    // Each channel is checked separately. (100,100,100) against (124,76,100) is faint; a 25 step
    // in any channel is not.
    return std::abs(PixelRed(a) - PixelRed(b)) <= kFaintDifference &&
           std::abs(PixelGreen(a) - PixelGreen(b)) <= kFaintDifference &&
           std::abs(PixelBlue(a) - PixelBlue(b)) <= kFaintDifference;
}

bool SameSize(const Bitmap& a, const Bitmap& b) {
    return !a.Empty() && !b.Empty() && a.Width() == b.Width() && a.Height() == b.Height();
}
} // namespace

std::string CompareResult::Summary() const {
    if (!sameSize)
        return "the render and the reference differ in size";
    return std::to_string(differingOutsideText) + " pixels differ outside text, " +
           std::to_string(differingText) + " of " + std::to_string(textPixels) +
           " text pixels differ";
}

CompareResult CompareScreenshots(const Bitmap& withText, const Bitmap& withoutText,
                                 const Bitmap& reference) {
    CompareResult result;
    // An empty bitmap or a size mismatch returns sameSize false with all counts at zero.
    if (!SameSize(withText, reference) || !SameSize(withText, withoutText))
        return result;
    result.sameSize = true;
    const int w = withText.Width();
    const int h = withText.Height();
    std::vector<uint8_t> text(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Pixel plain = At(withoutText, x, y);
            // A pixel is text when the render or the reference differs from the textless render.
            if (At(withText, x, y) == plain && At(reference, x, y) == plain)
                continue;
            // The 3 x 3 neighbourhood is clamped at the edges so anti-aliased fringes count as
            // text.
            for (int yy = std::max(0, y - 1); yy <= std::min(h - 1, y + 1); ++yy)
                for (int xx = std::max(0, x - 1); xx <= std::min(w - 1, x + 1); ++xx)
                    text[static_cast<size_t>(yy) * w + xx] = 1;
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Pixel a = At(withText, x, y);
            const Pixel r = At(reference, x, y);
            // Text pixels only need to match within a faint shade; every other pixel must match
            // exactly.
            if (text[static_cast<size_t>(y) * w + x]) {
                ++result.textPixels;
                if (!Faint(a, r))
                    ++result.differingText;
            } else if (a != r) {
                ++result.differingOutsideText;
            }
        }
    }
    return result;
}

void MarkDifferences(Bitmap& a, const Bitmap& b) {
    if (!SameSize(a, b))
        return;
    for (int y = 0; y < a.Height(); ++y) {
        Pixel* row = a.Row(y);
        for (int x = 0; x < a.Width(); ++x)
            if ((row[x] & kColourMask) != At(b, x, y))
                row[x] = 0xFFFF00FF;
    }
}

} // namespace tarvo::snapshot
