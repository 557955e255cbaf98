#pragma once
// Program names come from hosts and files and may hold anything: embedded zero bytes, bytes that
// are not UTF-8, any length. Texts shown in the editor are cut with this.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvo {

// `text` up to its first zero byte, cut to at most `maxBytes` bytes. A cut never leaves half of
// a UTF-8 sequence at the end (text that is not UTF-8 is cut at `maxBytes` as it is).
std::string CutText(std::string_view text, size_t maxBytes);

} // namespace tarvo
