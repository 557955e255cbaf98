/*
 * Returns null when GetModuleHandleExW fails; the handle needs no FreeLibrary, since the reference
 * count was left unchanged.
 */
#include "platform/win32/ModuleHandle.h"

namespace tarvo::platform {

HMODULE ThisModule() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ThisModule), &module))
        return nullptr;
    return module;
}

} // namespace tarvo::platform
