/*
 * Keeps no state: a character filter keyed on the bound parameter's type, UTF-8 counting and
 * cutting that treat bytes of the form 10xxxxxx as part of the character before them, and a number
 * reader built on std::from_chars, which ignores the process's locale.
 */
#include "editor/EntryText.h"

#include "core/Parameter.h"

#include <charconv>
#include <cmath>

namespace tarvo::entrytext {

namespace {
// A byte 10xxxxxx continues a UTF-8 sequence, so counting only the other bytes counts code points:
// "é5" is three bytes but two characters.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
} // namespace

bool Accepts(const Parameter* parameter, char32_t character) {
    if (!parameter)
        return true;
    if ((character >= U'0' && character <= U'9') || character == U'+' || character == U'-')
        return true;
    return character == U'.' && parameter->type == kParamContinuous;
}

size_t CountCharacters(const std::string& text) {
    size_t count = 0;
    for (char c : text)
        count += IsContinuationByte(c) ? 0 : 1;
    return count;
}

std::string CutToCharacters(const std::string& text, int32_t limit) {
    if (limit <= 0)
        return text;
    int32_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsContinuationByte(text[i]))
            continue;
        // Reached at the lead byte of character limit + 1, so a limit of 2 on "aéb" stops at byte
        // 3 and keeps "aé" whole.
        if (seen == limit)
            return text.substr(0, i);
        ++seen;
    }
    return text;
}

std::optional<double> ParseNumber(const std::string& text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin != end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    // from_chars takes a minus but no plus; the entry lets the user type either.
    if (begin != end && *begin == '+') {
        ++begin;
        // A plus followed by a minus would otherwise be read as a negative number.
        if (begin != end && *begin == '-')
            return std::nullopt;
    }
    double value = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    // from_chars stops at the first byte it cannot use, which is why trailing text is ignored;
    // stop == begin means no digits were read.
    if (error != std::errc() || stop == begin || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace tarvo::entrytext
