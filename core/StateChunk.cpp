/*
 * Implements the buffer's writers and readers. Every multi-byte value passes through two
 * byte-order helpers that store it little-endian. Writers append at the end, growing capacity in
 * steps of the growth size first. Readers take a position, check with Has that all requested bytes
 * exist, and return the position after them or -1. WriteChunkHeader and ReadChunkHeader put and
 * check the "tffp" magic and version that open a chunk, so callers continue reading from the
 * position ReadChunkHeader leaves.
 */
#include "core/StateChunk.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tarvo {

namespace {
// Little-endian regardless of host order, so chunks move between builds unchanged.
void StoreLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t LoadLE32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}
} // namespace

void StateChunk::Reserve(size_t n) {
    if (n <= bytes_.capacity())
        return;
    // Capacity at least doubles and is then rounded up to a multiple of growth_. With growth 4096,
    // capacity 5000 and n 5001, want is 10000, which rounds up to 12288.
    size_t want = std::max(n, bytes_.capacity() * 2);
    want = (want + growth_ - 1) / growth_ * growth_;
    bytes_.reserve(want);
}

bool StateChunk::Resize(size_t n) {
    // Refused before Reserve, so an oversized request leaves both the size and the capacity as
    // they were.
    if (n > kMaxBytes)
        return false;
    Reserve(n);
    bytes_.resize(n);
    return true;
}

void StateChunk::PutBytes(const void* data, size_t n) {
    if (n == 0)
        return;
    Reserve(bytes_.size() + n);
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
}

void StateChunk::PutInt32(int32_t v) {
    uint8_t b[4];
    StoreLE32(b, static_cast<uint32_t>(v));
    PutBytes(b, 4);
}

void StateChunk::PutDouble(double v) {
    uint64_t bits;
    // The IEEE bit pattern is stored as its low word and then its high word, the same order in
    // which GetDouble joins them.
    std::memcpy(&bits, &v, 8);
    uint8_t b[8];
    StoreLE32(b, static_cast<uint32_t>(bits));
    StoreLE32(b + 4, static_cast<uint32_t>(bits >> 32));
    PutBytes(b, 8);
}

int32_t StateChunk::PutStr(std::string_view text) {
    PutInt32(static_cast<int32_t>(text.size()));
    PutBytes(text.data(), text.size());
    return Size();
}

bool StateChunk::Has(int32_t pos, size_t n) const {
    // Comparing pos with the size first keeps the subtraction from wrapping. With 10 bytes, pos 8
    // and n 4 fails because 4 exceeds the 2 bytes left.
    return pos >= 0 && static_cast<size_t>(pos) <= bytes_.size() &&
           n <= bytes_.size() - static_cast<size_t>(pos);
}

int32_t StateChunk::GetInt32(int32_t pos, int32_t& out) const {
    if (!Has(pos, 4))
        return -1;
    out = static_cast<int32_t>(LoadLE32(bytes_.data() + pos));
    return pos + 4;
}

int32_t StateChunk::GetDouble(int32_t pos, double& out) const {
    if (!Has(pos, 8))
        return -1;
    const uint64_t bits = LoadLE32(bytes_.data() + pos) |
                          static_cast<uint64_t>(LoadLE32(bytes_.data() + pos + 4)) << 32;
    std::memcpy(&out, &bits, 8);
    return pos + 8;
}

int32_t StateChunk::GetBytes(int32_t pos, void* out, size_t n) const {
    if (!Has(pos, n))
        return -1;
    if (n)
        std::memcpy(out, bytes_.data() + pos, n);
    return pos + static_cast<int32_t>(n);
}

int32_t StateChunk::GetStr(int32_t pos, std::string& out) const {
    int32_t length = 0;
    const int32_t after = GetInt32(pos, length);
    if (after < 0 || length < 0)
        return -1;
    // The end is computed in 64 bits so a large length cannot wrap an int32 before the limit
    // check.
    const int64_t end = static_cast<int64_t>(after) + length;
    if (end > std::numeric_limits<int32_t>::max())
        return -1;
    // A short buffer leaves out untouched but still returns end. With 12 bytes, pos 0 and length
    // 20, after is 4 and 24 is returned, so the caller's next Has fails.
    if (Has(after, static_cast<size_t>(length))) {
        const char* p = reinterpret_cast<const char*>(bytes_.data() + after);
        // Stops at the first zero byte. Over "ab\0cd" with length 5, out becomes "ab", while the
        // returned position still moves past all 5 bytes.
        out.assign(p, std::find(p, p + length, '\0'));
    }
    return static_cast<int32_t>(end);
}

bool StateChunk::Matches(int32_t pos, const char* text, size_t n) const {
    return Has(pos, n) && std::memcmp(bytes_.data() + pos, text, n) == 0;
}

void WriteChunkHeader(StateChunk& chunk) {
    chunk.Clear();
    chunk.PutBytes("tffp", 4);
    chunk.PutInt32(kChunkHeaderVersion);
}

int32_t ReadChunkHeader(const StateChunk& chunk, int32_t& pos) {
    // Without the magic, pos is left where it was, so callers can read a chunk that has no header
    // from the same position.
    if (!chunk.Matches(pos, "tffp", 4))
        return 0;
    int32_t version = 0;
    pos = chunk.GetInt32(pos + 4, version);
    return pos < 0 ? 0 : version;
}

} // namespace tarvo
