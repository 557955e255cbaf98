/*
 * Reads and writes big-endian 32-bit integers, floats and four-byte tags. The reader checks each
 * field against the image bounds through Has before touching any byte, and the writer appends to a
 * growing byte vector that Bytes exposes.
 */
#include "core/FileImage.h"

#include <cstring>

namespace tarvo {

bool FileImageReader::HasTag(size_t offset, const char* tag) const {
    return Has(offset, 4) && std::memcmp(data_ + offset, tag, 4) == 0;
}

bool FileImageReader::ReadInt32(size_t offset, int32_t& out) const {
    if (!Has(offset, 4))
        return false;
    const uint8_t* p = data_ + offset;
    // Most significant byte first: the bytes 00 00 01 02 give 258.
    out =
        static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                             static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]));
    return true;
}

bool FileImageReader::ReadFloat(size_t offset, float& out) const {
    int32_t bits = 0;
    if (!ReadInt32(offset, bits))
        return false;
    // The float is the IEEE bit pattern of the integer just read; memcpy reinterprets it without
    // breaking aliasing rules.
    std::memcpy(&out, &bits, 4);
    return true;
}

void FileImageWriter::PutInt32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    const uint8_t b[4] = {static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16),
                          static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)};
    PutBytes(b, 4);
}

void FileImageWriter::PutBytes(const void* data, size_t n) {
    // Returning early keeps a null pointer with a zero count out of the pointer arithmetic.
    if (n == 0)
        return;
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
}

} // namespace tarvo
