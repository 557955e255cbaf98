/*
 * Reads a file whole into a byte vector after checking its size against a limit given by the
 * caller, so an oversized file is refused before any memory is taken for it. Each error message
 * names the path.
 */
#include "FileBytes.h"

#include <fstream>

namespace tarvo::render {

bool ReadFileBytes(const std::string& path, uint64_t maxBytes, const std::string& tooLarge,
                   std::vector<uint8_t>& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    // The size comes from seeking to the end; a failed tellg gives -1, which the check below
    // reports.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0 || !in) {
        error = "cannot read " + path;
        return false;
    }
    if (static_cast<uint64_t>(size) > maxBytes) {
        error = path + tooLarge;
        return false;
    }
    bytes.assign(static_cast<size_t>(size), 0);
    // The size guard skips the read for an empty file, which succeeds with an empty vector.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

} // namespace tarvo::render
