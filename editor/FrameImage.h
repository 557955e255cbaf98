#pragma once
// A skin image of N equal frames, and how a control composes it onto the back buffer.

#include "editor/draw/Bitmap.h"

#include <cstdint>

namespace tarvo {

struct FrameImage {
    Bitmap* bitmap = nullptr; // shared from the image cache, never owned
    int32_t width = 0;        // of the whole image
    int32_t height = 0;
    int32_t frames = 1;      // at least 1
    bool horizontal = false; // false: frames stacked top to bottom

    // A null or empty bitmap gives an image of size 0 (controls then draw nothing).
    static FrameImage Of(Bitmap* bitmap, int32_t frames, bool horizontal = false);
    // A hand-made image with no frames counts as one rather than dividing by zero.
    int32_t FrameWidth() const { return horizontal && frames > 1 ? width / frames : width; }
    int32_t FrameHeight() const { return !horizontal && frames > 1 ? height / frames : height; }
};

enum class BlendKind : int32_t { kAlpha = 0, kCopy = 1, kAdd = 2, kDodge = 3 };

struct BlendSpec {
    BlendKind kind = BlendKind::kAlpha;
    float weight = 1.0f;
};

// The frame (1..N) that shows value v in 0..1: 1 when N < 2, else int((N - 1) v + 0.5) + 1
// limited to 1..N.
int32_t FrameForValue(int32_t frames, double value);

} // namespace tarvo
