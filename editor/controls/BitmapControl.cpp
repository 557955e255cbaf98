/*
 * Shows one frame of a multi-frame image, picked from the control's value by FrameForValue. The
 * control's rectangle is the frame size placed at x and y.
 */
#include "editor/controls/BitmapControl.h"

#include "editor/Editor.h"

namespace tarvo {

BitmapControl::BitmapControl(PluginCore* plugin, int32_t x, int32_t y, int32_t parameter,
                             const FrameImage& image, BlendKind blendKind)
    : Control(plugin, {x, y, x + image.FrameWidth(), y + image.FrameHeight()}, parameter,
              BlendSpec{blendKind, 1.0f}),
      image_(image) {}

bool BitmapControl::Paint(Editor& editor) {
    // Without pixels nothing is drawn and false is returned.
    if (!image_.bitmap)
        return false;
    editor.DrawFrame(image_, rect, FrameForValue(image_.frames, value), &blend);
    return true;
}

} // namespace tarvo
