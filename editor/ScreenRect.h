#pragma once
// A rectangle in editor pixels, origin top-left; right and bottom exclusive. All four 0 is the
// empty rectangle.

#include <algorithm>
#include <cstdint>

namespace tarvo {

struct ScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    bool Contains(int32_t x, int32_t y) const {
        return !Empty() && left <= x && x < right && top <= y && y < bottom;
    }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// Empty (all zero) when either is empty or they do not overlap.
inline ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b) {
    if (a.Empty() || b.Empty())
        return {};
    const ScreenRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom)};
    return r.Empty() ? ScreenRect{} : r;
}

// The union with an empty rectangle is the other one.
inline ScreenRect Unite(const ScreenRect& a, const ScreenRect& b) {
    if (a.Empty())
        return b;
    if (b.Empty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

} // namespace tarvo
