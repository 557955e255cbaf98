#pragma once
// Opening a web page in the user's default browser. UI thread; returns without waiting for the
// browser.

#include <string>
#include <string_view>

namespace tarvo::platform {

// An "http://" or "https://" address (scheme in any case) with no blanks or control characters.
// Nothing else is handed to the system: a bare word could name a program or a local file, and a
// leading "-" would read as an option.
bool IsPlainWebAddress(std::string_view address);

// False when the address is not a plain web address or the browser could not be started.
bool OpenInBrowser(const std::string& address);

} // namespace tarvo::platform
