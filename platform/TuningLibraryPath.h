#pragma once
// Where the external microtuning library is installed. It is looked for in this one place only:
// loading a library of that name from anywhere else would run whatever code happens to lie there.

#include <filesystem>

namespace tarvo::platform {

// Empty when the system cannot tell the folder.
std::filesystem::path TuningLibraryPath();

} // namespace tarvo::platform
