#pragma once
// The module our code was linked into (the plug-in DLL, or a test program that links the code
// directly). Windows side only; any thread.

#include <windows.h>

namespace tarvo::platform {

// Found from an address inside the module: no DllMain needed, and the reference count stays as
// it is. Null only if the system cannot tell.
HMODULE ThisModule();

} // namespace tarvo::platform
