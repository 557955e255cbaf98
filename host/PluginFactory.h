#pragma once
#include "host/Vst2Abi.h"

namespace tarvo {

// Creates one instrument under the process-wide creation lock, fills its empty program slots and
// returns its effect record, or null. Any thread.
vst2::EffectRecord* CreatePluginInstance(vst2::HostCallback host);

} // namespace tarvo
