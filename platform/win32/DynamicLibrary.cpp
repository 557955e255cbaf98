#include "platform/DynamicLibrary.h"

#include <windows.h>

namespace tarvo::platform {

bool DynamicLibrary::Open(const std::filesystem::path& path) {
    Close();
    // Only a full path: a bare name would be searched for along the DLL search order.
    if (path.empty() || !path.is_absolute())
        return false;
    // No "cannot find" dialog box from the system when the file is damaged.
    DWORD oldMode = 0;
    const bool modeSet = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &oldMode) != 0;
    handle_ = LoadLibraryW(path.c_str());
    if (modeSet)
        SetThreadErrorMode(oldMode, nullptr);
    return handle_ != nullptr;
}

DynamicLibrary::Symbol DynamicLibrary::FindSymbol(const char* name) const {
    if (handle_ == nullptr || name == nullptr)
        return nullptr;
    // Any function pointer converts back to its real type; void (*)() is the neutral one.
    return reinterpret_cast<Symbol>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void DynamicLibrary::Close() {
    if (handle_ != nullptr)
        FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

} // namespace tarvo::platform
