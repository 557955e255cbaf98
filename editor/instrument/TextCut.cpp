#include "editor/instrument/TextCut.h"

namespace tarvo {

namespace {
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
bool IsLeadByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0xC0; }
// A UTF-8 sequence has at most three continuation bytes.
constexpr size_t kMaxContinuationBytes = 3;
} // namespace

std::string CutText(std::string_view text, size_t maxBytes) {
    text = text.substr(0, text.find('\0'));
    if (text.size() <= maxBytes)
        return std::string(text);
    // Cutting before a continuation byte would split a sequence: back up to its lead byte.
    size_t end = maxBytes;
    for (size_t back = 0; back < kMaxContinuationBytes && end > 0 && IsContinuationByte(text[end]);
         ++back) {
        --end;
    }
    if (!IsLeadByte(text[end]) || end == maxBytes)
        end = maxBytes;
    return std::string(text.substr(0, end));
}

} // namespace tarvo
