/*
 * Copies a parameter while holding the instance mutex, so the caller can read the copy after the
 * lock is released.
 */
#include "editor/instrument/ParameterSnapshot.h"

#include "core/PluginCore.h"

namespace tarvo {

std::optional<Parameter> SnapshotParameter(PluginCore* plugin, int32_t index) {
    if (!plugin)
        return std::nullopt;
    PlugLock lock(plugin->Mutex());
    const Parameter* parameter = plugin->ParamAt(index);
    if (!parameter)
        return std::nullopt;
    return *parameter;
}

} // namespace tarvo
