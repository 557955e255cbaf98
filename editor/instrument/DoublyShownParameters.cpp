/*
 * Resyncs the controls of the two filter-mode parameters with the core's value.
 */
#include "editor/instrument/DoublyShownParameters.h"

#include "editor/Control.h"
#include "editor/instrument/ParameterSnapshot.h"
#include "instrument/ParameterIndex.h"

namespace tarvo {

bool IsShownTwice(int32_t parameter) {
    return parameter == kFilter1Mode || parameter == kFilter2Mode;
}

void FollowParameterIfShownTwice(Control& control) {
    if (!IsShownTwice(control.parameter))
        return;
    // Without a snapshot the control keeps the value it has.
    if (const auto p = SnapshotParameter(control.plugin, control.parameter))
        control.value = p->ToNormalized();
}

} // namespace tarvo
