#include "platform/Browser.h"

#include "platform/win32/WideText.h"

#include <windows.h>

#include <shellapi.h>

namespace tarvo::platform {

bool OpenInBrowser(const std::string& address) {
    if (!IsPlainWebAddress(address))
        return false;
    const std::wstring wide = WidenUtf8(address);
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // The shell reports success as a value above 32.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

} // namespace tarvo::platform
