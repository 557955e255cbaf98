#pragma once
// "Mode 1" and "Mode 2" are each shown by a knob and a list image. A change made through one of
// them reaches the core but not the other control, so both take the parameter's own value before
// they are painted or pressed (and the instrument asks both to redraw when a mode changes).

#include <cstdint>

namespace tarvo {

class Control;

bool IsShownTwice(int32_t parameter);

// For a control of such a parameter: its value becomes the parameter's. UI thread.
void FollowParameterIfShownTwice(Control& control);

} // namespace tarvo
