/*
 * Encodes code points as UTF-8 and decodes UTF-8 back into code points. Decoding goes through
 * NextCodePoint from the drawing layer. Latin-1 bytes are widened to code points and then encoded
 * by the same AppendUtf8 path.
 */
#include "platform/linux/TextCodec.h"

#include "editor/draw/Utf8.h"

namespace tarvo::platform::x11 {

// Example: U+00E9 takes the two-byte branch and appends 0xC0|(0xE9>>6) = 0xC3, then
// 0x80|(0xE9&0x3F) = 0xA9.
void AppendUtf8(std::string& out, char32_t character) {
    // Surrogates and values past U+10FFFF cannot be written; they show as the replacement.
    if ((character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF)
        character = kReplacementCharacter;
    // The range picks the byte count: one below 0x80, two below 0x800, three below 0x10000, and
    // four up to U+10FFFF.
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        out += static_cast<char>(0xE0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (character >> 18));
        out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
}

std::string ToUtf8(const std::u32string& text) {
    std::string out;
    // Every code point takes at least one byte, so the input length is a lower bound for the
    // output.
    out.reserve(text.size());
    for (char32_t character : text)
        AppendUtf8(out, character);
    return out;
}

std::u32string FromUtf8(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t position = 0; position < text.size();)
        out += static_cast<char32_t>(NextCodePoint(text.data(), text.size(), position));
    return out;
}

std::string Latin1ToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char byte : text)
        AppendUtf8(out, static_cast<unsigned char>(byte));
    return out;
}

} // namespace tarvo::platform::x11
