/*
 * A vertical knob that draws one frame of its image strip, picked from its value by FrameForValue.
 * Dragging and the wheel work as in KnobControl, which receives a rectangle sized to one frame.
 */
#include "editor/controls/StripKnobControl.h"

#include "editor/Editor.h"

namespace tarvo {

StripKnobControl::StripKnobControl(PluginCore* plugin, int32_t x, int32_t y, int32_t parameter,
                                   const FrameImage& image, BlendKind blendKind, double gearing)
    : KnobControl(plugin, {x, y, x + image.FrameWidth(), y + image.FrameHeight()}, parameter,
                  BlendSpec{blendKind, 1.0f}, KnobDirection::kVertical, gearing),
      image_(image) {}

bool StripKnobControl::Paint(Editor& editor) {
    // Without pixels nothing is drawn and false is returned.
    if (!image_.bitmap)
        return false;
    editor.DrawFrame(image_, rect, FrameForValue(image_.frames, value), &blend);
    return true;
}

} // namespace tarvo
