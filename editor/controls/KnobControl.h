#pragma once
// A knob turned by dragging (one control height per `gearing` full ranges; ten times finer with
// shift or control) and by the wheel (0.01 a step, 0.001 with shift or control).

#include "editor/Control.h"

namespace tarvo {

enum class KnobDirection { kVertical, kHorizontal };

class KnobControl : public Control {
public:
    KnobControl(PluginCore* plugin, const ScreenRect& rect, int32_t parameter, BlendSpec blend,
                KnobDirection direction, double gearing);

    void DragBy(int32_t x, int32_t y, int32_t dx, int32_t dy,
                const MouseModifiers& modifiers) override;
    void WheelAt(int32_t x, int32_t y, const MouseModifiers& modifiers, int32_t steps) override;

    KnobDirection direction;
    double gearing;
};

} // namespace tarvo
