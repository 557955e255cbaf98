#include "platform/TuningLibraryPath.h"

#include <windows.h>

namespace tarvo::platform {

std::filesystem::path TuningLibraryPath() {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // 0 is failure; a length of MAX_PATH or more is the size the folder name would need.
    if (length == 0 || length >= MAX_PATH)
        return {};
    std::wstring path(folder, length);
    path += L"\\LIBMTS.dll";
    return path;
}

} // namespace tarvo::platform
