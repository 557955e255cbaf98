#pragma once
// UTF-8 in and out for the X11 editor's entry, clipboard and dialogs. Decoding goes through the
// drawing layer's decoder, so malformed bytes become U+FFFD exactly as the text drawing shows
// them. Any thread (no state).

#include <string>

namespace tarvo::platform::x11 {

void AppendUtf8(std::string& out, char32_t character);
std::string ToUtf8(const std::u32string& text);
std::u32string FromUtf8(const std::string& text);
// ISO 8859-1 bytes (the X STRING type) as UTF-8.
std::string Latin1ToUtf8(const std::string& text);

} // namespace tarvo::platform::x11
