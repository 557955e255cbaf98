/*
 * Copies all parameter values, all program slots and the current program index out of a core, and
 * writes them back on request. Both steps take the instance mutex, which is recursive, so a caller
 * that already holds it across a load can still call them.
 */
#include "core/CoreSnapshot.h"

#include "core/PluginCore.h"

namespace tarvo {

void CoreSnapshot::Capture(PluginCore& core) {
    PlugLock lock(core.Mutex());
    values_.clear();
    programs_.clear();
    for (int i = 0; i < PluginCore::kNumParams; ++i)
        values_.push_back(core.ParamAt(i)->value);
    for (int i = 0; i < PluginCore::kNumPrograms; ++i)
        programs_.push_back(*core.ProgramAt(i));
    current_ = core.currentProgram_;
}

void CoreSnapshot::Restore(PluginCore& core) {
    PlugLock lock(core.Mutex());
    // Empty vectors mean Capture never ran, so restoring then would index past them.
    if (values_.size() != static_cast<size_t>(PluginCore::kNumParams) ||
        programs_.size() != static_cast<size_t>(PluginCore::kNumPrograms))
        return; // nothing captured
    for (int i = 0; i < PluginCore::kNumParams; ++i)
        core.ParamAt(i)->value = values_[i];
    for (int i = 0; i < PluginCore::kNumPrograms; ++i)
        *core.ProgramAt(i) = programs_[i];
    core.currentProgram_ = current_;
    core.NotifyAllParamsChanged();
    core.RefreshEditorControls();
}

} // namespace tarvo
