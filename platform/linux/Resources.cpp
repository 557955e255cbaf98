/*
 * Finds data embedded in the library by type and name, scanning the build-generated table in
 * order.
 */
#include "platform/Resources.h"

#include "platform/linux/EmbeddedResources.h"

#include <cstring>

namespace tarvo::platform {

bool FindResourceBytes(const char* type, const char* name, const uint8_t*& data, size_t& size) {
    if (!type || !name)
        return false;
    for (size_t i = 0; i < kEmbeddedResourceCount; ++i) {
        const EmbeddedResource& r = kEmbeddedResources[i];
        // Zero-sized entries never match; the first match wins.
        if (r.size > 0 && std::strcmp(r.type, type) == 0 && std::strcmp(r.name, name) == 0) {
            data = r.data;
            size = r.size;
            return true;
        }
    }
    return false;
}

} // namespace tarvo::platform
