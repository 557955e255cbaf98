/*
 * Decodes one UTF-8 sequence per call: the lead byte fixes the sequence length and the bounds for
 * the first continuation byte, and any bad lead or continuation byte yields U+FFFD after consuming
 * only the lead byte.
 */
#include "editor/draw/Utf8.h"

namespace tarvo {

uint32_t NextCodePoint(const char* text, size_t length, size_t& position) {
    const auto byte = [text](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(position);
    ++position;
    if (lead < 0x80)
        return lead;

    int extra = 0;
    uint32_t value = 0;
    // The first continuation byte's range excludes overlong forms, surrogates and values above
    // U+10FFFF.
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        // Lead bytes 0x80 to 0xC1 (continuation bytes and overlong two-byte leads) and 0xF5 to
        // 0xFF start no valid sequence.
        return kReplacementCharacter;
    }

    size_t at = position;
    // Example: E2 82 AC gives ((0x2 << 6 | 0x02) << 6) | 0x2C = 0x20AC. On a failure `position`
    // stays just past the lead, so the next call starts again at the byte that failed.
    for (int i = 0; i < extra; ++i, ++at) {
        if (at >= length)
            return kReplacementCharacter;
        const uint8_t next = byte(at);
        if (next < low || next > high)
            return kReplacementCharacter;
        value = (value << 6) | (next & 0x3F);
        // Only the first continuation byte has the narrowed range; every later one takes the full
        // 0x80 to 0xBF.
        low = 0x80;
        high = 0xBF;
    }
    position = at;
    return value;
}

} // namespace tarvo
