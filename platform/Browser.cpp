/*
 * Decides whether an address may go to the browser: a length-bounded http or https address with no
 * blanks or control characters.
 */
#include "platform/Browser.h"

namespace tarvo::platform {

namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view lowerPrefix) {
    if (text.size() < lowerPrefix.size())
        return false;
    for (size_t i = 0; i < lowerPrefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerPrefix[i])
            return false;
    }
    return true;
}

} // namespace

bool IsPlainWebAddress(std::string_view address) {
    static constexpr size_t kMaxAddressChars = 2048;
    if (address.size() > kMaxAddressChars)
        return false;
    size_t schemeEnd = 0;
    if (StartsWithIgnoringCase(address, "http://"))
        schemeEnd = 7;
    else if (StartsWithIgnoringCase(address, "https://"))
        schemeEnd = 8;
    if (schemeEnd == 0 || address.size() == schemeEnd)
        return false;
    for (const char c : address) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes above 0x7F pass, so UTF-8 text in an address is allowed.
        if (u <= 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

} // namespace tarvo::platform
