#pragma once
// A vertical knob drawn as one frame of a strip of N frames.

#include "editor/controls/KnobControl.h"

namespace tarvo {

class StripKnobControl : public KnobControl {
public:
    // rect from the frame size, as for bitmap controls.
    StripKnobControl(PluginCore* plugin, int32_t x, int32_t y, int32_t parameter,
                     const FrameImage& image, BlendKind blendKind, double gearing);

    bool Paint(Editor& editor) override;

    const FrameImage& Image() const { return image_; }

protected:
    FrameImage image_;
};

} // namespace tarvo
