#pragma once
// Events run on the UI thread without the instance mutex, while the audio thread may change a
// parameter (MIDI controllers, host automation) or its display function (a sync switch). Controls
// therefore read parameters through a copy taken under the mutex.

#include "core/Parameter.h"

#include <cstdint>
#include <optional>

namespace tarvo {

class PluginCore;

// A copy of parameter `index`; nothing without a plug-in or for an index it does not have.
// Any thread that may take the instance mutex (the UI thread here).
std::optional<Parameter> SnapshotParameter(PluginCore* plugin, int32_t index);

} // namespace tarvo
