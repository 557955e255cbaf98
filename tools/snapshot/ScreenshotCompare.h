#pragma once
// Compares an editor render with a reference screenshot. Everything but text must match to the
// bit on every build; text may differ where builds rasterise fonts differently (FreeType on
// Linux, GDI on Windows), so text pixels are compared only when `strictText` is set.

#include "editor/draw/Bitmap.h"

#include <cstddef>
#include <string>

namespace tarvo::snapshot {

struct CompareResult {
    bool sameSize = false;
    size_t differingOutsideText = 0; // must be 0
    size_t differingText = 0;        // text pixels that differ by more than a faint shade
    size_t textPixels = 0;
    std::string Summary() const;
};

// `withText` and `withoutText` are the same editor drawn with and without its texts; text pixels
// are where either the render or the reference differs from `withoutText` (grown by a pixel for
// anti-aliased edges). Colours only: alpha is ignored.
CompareResult CompareScreenshots(const Bitmap& withText, const Bitmap& withoutText,
                                 const Bitmap& reference);

// `a` with every differing pixel of `b` painted magenta, for looking at a failed comparison.
void MarkDifferences(Bitmap& a, const Bitmap& b);

} // namespace tarvo::snapshot
