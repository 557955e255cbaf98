#pragma once
#include <mutex>

namespace tarvo {

// The one lock of an instance. Recursive, because a host request holds it while the core and
// instrument operations it calls take it again.
using PlugMutex = std::recursive_mutex;
using PlugLock = std::lock_guard<PlugMutex>;

} // namespace tarvo
