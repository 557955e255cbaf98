/*
 * Releasing sets the value back to 0 and pushes it.
 */
#include "editor/controls/ContactControl.h"

namespace tarvo {

void ContactControl::ReleaseAt(int32_t, int32_t, const MouseModifiers&) {
    value = 0.0;
    MarkDirty(true);
}

} // namespace tarvo
