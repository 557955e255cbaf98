#pragma once
// Big-endian fields of the program and bank file headers (the chunks inside are little-endian).
// Reads are bounds-checked against the image and never touch bytes past its end.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvo {

class FileImageReader {
public:
    FileImageReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}

    size_t Size() const { return size_; }
    const uint8_t* Data() const { return data_; }
    bool Has(size_t offset, size_t n) const { return offset <= size_ && n <= size_ - offset; }
    // The four ASCII bytes of `tag` at offset; false when they differ or are missing.
    bool HasTag(size_t offset, const char* tag) const;
    bool ReadInt32(size_t offset, int32_t& out) const;
    bool ReadFloat(size_t offset, float& out) const;

private:
    const uint8_t* data_;
    size_t size_;
};

class FileImageWriter {
public:
    void PutTag(const char* tag) { PutBytes(tag, 4); }
    void PutInt32(int32_t v);
    void PutBytes(const void* data, size_t n);
    void PutZeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
    void Reserve(size_t n) { bytes_.reserve(n); }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace tarvo
