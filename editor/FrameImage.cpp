#include "editor/FrameImage.h"

#include <algorithm>

namespace tarvo {

FrameImage FrameImage::Of(Bitmap* bitmap, int32_t frames, bool horizontal) {
    FrameImage image;
    image.frames = std::max(1, frames);
    image.horizontal = horizontal;
    if (!bitmap || bitmap->Empty())
        return image;
    image.bitmap = bitmap;
    image.width = bitmap->Width();
    image.height = bitmap->Height();
    return image;
}

int32_t FrameForValue(int32_t frames, double value) {
    if (frames < 2)
        return 1;
    const double position = (frames - 1) * value + 0.5;
    // Checked before the conversion: a NaN or a far-off value has no int to become.
    if (!(position >= 0.0))
        return 1;
    if (position >= frames)
        return frames;
    return std::clamp(static_cast<int32_t>(position) + 1, 1, frames);
}

} // namespace tarvo
