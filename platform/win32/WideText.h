#pragma once
// UTF-8 <-> UTF-16 for the wide Windows functions. Windows side only.

#include <string>
#include <string_view>

namespace tarvo::platform {

// Invalid UTF-8 turns into replacement characters rather than failing.
std::wstring WidenUtf8(std::string_view text);
std::string NarrowToUtf8(std::wstring_view text);

} // namespace tarvo::platform
