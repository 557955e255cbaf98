#include "host/PluginFactory.h"

#include "instrument/Tarvo.h"

#include <algorithm>
#include <mutex>
#include <new>

namespace tarvo {

namespace {
std::mutex& PluginCreationLock() {
    static std::mutex lock; // thread-safe one-time initialisation; gone at library unload
    return lock;
}
} // namespace

vst2::EffectRecord* CreatePluginInstance(vst2::HostCallback host) {
    std::lock_guard<std::mutex> lock(PluginCreationLock());
    // No exception may cross into the host.
    try {
        auto* plugin = new Tarvo(host);
        plugin->FillEmptyPrograms(PluginCore::kNumPrograms);
        vst2::EffectRecord* effect = plugin->Effect();
        effect->numPrograms = std::max(effect->numPrograms, 1);
        return effect;
    } catch (...) {
        return nullptr;
    }
}

} // namespace tarvo
