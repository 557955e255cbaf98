#pragma once
// A switch that springs back: pressed on the press, 0 again on the release.

#include "editor/controls/SwitchControl.h"

namespace tarvo {

class ContactControl : public SwitchControl {
public:
    using SwitchControl::SwitchControl;

    void ReleaseAt(int32_t x, int32_t y, const MouseModifiers& modifiers) override;
};

} // namespace tarvo
