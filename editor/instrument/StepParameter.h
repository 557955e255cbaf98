#pragma once
// The wheel on a list-like control (a filter-mode picture, the voices display) moves its
// parameter by one step.

#include "editor/Control.h"

#include <cstdint>

namespace tarvo {

// One step of the parameter's step size in the direction of `steps` (its size does not matter),
// limited to the parameter's range, pushed to the core. Zero steps change nothing. UI thread.
void StepParameterByWheel(Control& control, int32_t steps);

} // namespace tarvo
