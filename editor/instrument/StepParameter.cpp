#include "editor/instrument/StepParameter.h"

#include "editor/instrument/ParameterSnapshot.h"

#include <algorithm>

namespace tarvo {

void StepParameterByWheel(Control& control, int32_t steps) {
    if (steps == 0)
        return;
    const auto p = SnapshotParameter(control.plugin, control.parameter);
    if (!p)
        return;
    const double step = steps > 0 ? p->step : -p->step;
    // The push stores the new value in the parameter under the instance mutex.
    control.value = p->ValueToNormalized(std::clamp(p->value + step, p->min, p->max));
    control.MarkDirty(true);
}

} // namespace tarvo
