#pragma once
// UTF-8 decoding for text drawing. Malformed input (stray continuation bytes, overlong forms,
// surrogates, values above U+10FFFF, sequences cut short) never stops the decoder: each bad byte
// becomes one U+FFFD. Any thread.

#include <cstddef>
#include <cstdint>

namespace tarvo {

static constexpr uint32_t kReplacementCharacter = 0xFFFD;

// The code point at text[position] (position < length); `position` moves past it.
uint32_t NextCodePoint(const char* text, size_t length, size_t& position);

} // namespace tarvo
