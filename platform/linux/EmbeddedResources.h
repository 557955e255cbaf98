#pragma once
// The table of data the build embeds into the library on Linux (see cmake/EmbedResources.cmake).
// It lives in its own generated library, so that tools which run before it exists can link the
// platform library and supply an empty table of their own.

#include <cstddef>
#include <cstdint>

namespace tarvo::platform {

struct EmbeddedResource {
    const char* type;
    const char* name;
    const uint8_t* data;
    size_t size;
};

extern const EmbeddedResource kEmbeddedResources[];
extern const size_t kEmbeddedResourceCount;

} // namespace tarvo::platform
