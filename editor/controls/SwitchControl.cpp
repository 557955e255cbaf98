#include "editor/controls/SwitchControl.h"

namespace tarvo {

void SwitchControl::PressAt(int32_t, int32_t, const MouseModifiers&) {
    const int32_t frames = image_.frames;
    value += frames < 2 ? 1.0 : 1.0 / (frames - 1);
    // The margin absorbs the rounding of steps like 1/6 that add up to a hair above 1.
    if (value > 1.001)
        value = 0.0;
    MarkDirty(true);
}

void SwitchControl::DoubleClickAt(int32_t x, int32_t y, const MouseModifiers& modifiers) {
    PressAt(x, y, modifiers);
}

} // namespace tarvo
