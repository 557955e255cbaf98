/*
 * Converts text between UTF-8 and UTF-16 with the Windows conversion functions, each in two
 * passes: one sizes the result, one fills it.
 */
#include "platform/win32/WideText.h"

#include <windows.h>

#include <climits>

namespace tarvo::platform {

std::wstring WidenUtf8(std::string_view text) {
    // Empty input, input too long for the int count, and a failed sizing pass all come back empty.
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return {};
    const int length = static_cast<int>(text.size());
    const int wide = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (wide <= 0)
        return {};
    // The explicit length counts no terminator, so the result holds just the converted characters:
    // "ab" sizes to 2.
    std::wstring out(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), wide);
    return out;
}

std::string NarrowToUtf8(std::wstring_view text) {
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return {};
    const int length = static_cast<int>(text.size());
    const int narrow =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (narrow <= 0)
        return {};
    std::string out(static_cast<size_t>(narrow), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), narrow, nullptr, nullptr);
    return out;
}

} // namespace tarvo::platform
