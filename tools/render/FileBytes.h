#pragma once
// Reads a whole input file of the render tool into memory, refusing files beyond a size limit.

#include <cstdint>
#include <string>
#include <vector>

namespace tarvo::render {

// False with "cannot open/read PATH" or `tooLarge` (appended to the path) as the error.
bool ReadFileBytes(const std::string& path, uint64_t maxBytes, const std::string& tooLarge,
                   std::vector<uint8_t>& bytes, std::string& error);

} // namespace tarvo::render
