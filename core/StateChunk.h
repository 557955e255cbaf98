#pragma once
// Growable little-endian byte buffer behind every persistent layout (host chunks, program and
// bank files, the program copy buffer). Reads take an explicit position and return the next one,
// or -1 when the bytes are not all inside the buffer or the given position is already negative.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

class StateChunk {
public:
    // Largest buffer we accept: positions are int32, and no legitimate state comes near this.
    static constexpr size_t kMaxBytes = 256u * 1024u * 1024u;

    explicit StateChunk(size_t growthBytes = 4096) : growth_(growthBytes ? growthBytes : 1) {}

    const uint8_t* Data() const { return bytes_.data(); }
    uint8_t* Data() { return bytes_.data(); }
    int32_t Size() const { return static_cast<int32_t>(bytes_.size()); }
    bool Empty() const { return bytes_.empty(); }

    void Clear() { bytes_.clear(); }
    // Returns false (and leaves the buffer alone) for sizes beyond kMaxBytes.
    bool Resize(size_t n);

    void PutInt32(int32_t v);
    void PutDouble(double v);
    void PutBytes(const void* data, size_t n);
    // Length-prefixed text without terminator; returns the new size.
    int32_t PutStr(std::string_view text);

    int32_t GetInt32(int32_t pos, int32_t& out) const;
    int32_t GetDouble(int32_t pos, double& out) const;
    int32_t GetBytes(int32_t pos, void* out, size_t n) const;
    // Text is taken up to its first zero byte. A length that runs past the end leaves `out`
    // unchanged and returns a position past the end (or -1 if that position is not representable,
    // or the length is negative), so the next read fails.
    int32_t GetStr(int32_t pos, std::string& out) const;

    // True when the n bytes at pos exist and equal `text` (missing bytes count as unequal).
    bool Matches(int32_t pos, const char* text, size_t n) const;
    // True when n bytes starting at pos lie inside the buffer.
    bool Has(int32_t pos, size_t n) const;

private:
    void Reserve(size_t n);

    std::vector<uint8_t> bytes_;
    size_t growth_;
};

// "tffp" followed by int32 version 0x00010000 opens every chunk handed out by the core.
constexpr int32_t kChunkHeaderVersion = 0x00010000;
constexpr int32_t kChunkHeaderBytes = 8;

void WriteChunkHeader(StateChunk& chunk);
// Magic present: returns the version and moves pos past the header (0 and pos = -1 when the
// version bytes are missing). Magic absent: returns 0 and leaves pos unchanged.
int32_t ReadChunkHeader(const StateChunk& chunk, int32_t& pos);

} // namespace tarvo
