#pragma once
// A control that shows one frame of a multi-frame image, chosen by its value.

#include "editor/Control.h"

namespace tarvo {

class BitmapControl : public Control {
public:
    // rect = (x, y, x + frame width, y + frame height); blend weight 1.0.
    BitmapControl(PluginCore* plugin, int32_t x, int32_t y, int32_t parameter,
                  const FrameImage& image, BlendKind blendKind);

    bool Paint(Editor& editor) override;

    const FrameImage& Image() const { return image_; }

protected:
    FrameImage image_;
};

} // namespace tarvo
