#pragma once
// A bitmap control that steps through its frames on every press (two frames: a toggle).

#include "editor/controls/BitmapControl.h"

namespace tarvo {

class SwitchControl : public BitmapControl {
public:
    using BitmapControl::BitmapControl;

    // value += 1 / (N - 1) (1.0 with fewer than two frames), wrapping to 0 above 1.001; pushed.
    void PressAt(int32_t x, int32_t y, const MouseModifiers& modifiers) override;
    // Counts as one more press (the class's own PressAt).
    void DoubleClickAt(int32_t x, int32_t y, const MouseModifiers& modifiers) override;
};

} // namespace tarvo
