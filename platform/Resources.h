#pragma once
// Read-only data built into the plug-in library: the factory bank (type "PROGDATA", name
// "PROGINIT") and the skin images (type "PNG"). Windows keeps them as module resources; Linux as
// arrays the build embeds. Any thread.

#include <cstddef>
#include <cstdint>

namespace tarvo::platform {

// Finds the resource of `type` and `name` (upper-case texts; "#101" names the numeric id 101, as
// Windows spells it). On success `data` points at `size` bytes that stay valid while the library
// is loaded and must not be freed. False, with the outputs untouched, when there is no such
// resource or it is empty.
bool FindResourceBytes(const char* type, const char* name, const uint8_t*& data, size_t& size);

} // namespace tarvo::platform
