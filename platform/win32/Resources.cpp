#include "platform/Resources.h"

#include <windows.h>

namespace tarvo::platform {

namespace {
// The module this code was linked into (the plug-in DLL, or a test program), found from an
// address inside it: no DllMain needed, and the reference count stays as it is.
HMODULE OwnModule() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&OwnModule), &module))
        return nullptr;
    return module;
}
} // namespace

bool FindResourceBytes(const char* type, const char* name, const uint8_t*& data, size_t& size) {
    if (!type || !name)
        return false;
    const HMODULE module = OwnModule();
    if (!module)
        return false;
    // A "#101" name is taken by the system as the numeric id 101.
    const HRSRC info = FindResourceA(module, name, type);
    if (!info)
        return false;
    const DWORD bytes = SizeofResource(module, info);
    const HGLOBAL loaded = LoadResource(module, info);
    const void* locked = loaded ? LockResource(loaded) : nullptr;
    if (bytes == 0 || !locked)
        return false;
    // Resource memory belongs to the module image: nothing to release.
    data = static_cast<const uint8_t*>(locked);
    size = bytes;
    return true;
}

} // namespace tarvo::platform
