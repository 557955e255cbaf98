#pragma once
// Everything a failed state load could have touched (live parameter values, all program slots,
// the current program index), so that a damaged chunk or file leaves no trace. Capture and Restore
// take the instance mutex; hold it across the load as well so no other thread sees the half state.

#include "core/ProgramSlot.h"

#include <vector>

namespace tarvo {

class PluginCore;

class CoreSnapshot {
public:
    void Capture(PluginCore& core);
    // Puts everything back, then tells the instrument about every parameter (so the engine
    // follows the restored values) and refreshes the editor.
    void Restore(PluginCore& core);

private:
    std::vector<double> values_;
    std::vector<ProgramSlot> programs_;
    int current_ = 0;
};

} // namespace tarvo
