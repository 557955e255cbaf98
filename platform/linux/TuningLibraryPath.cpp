/*
 * Returns a fixed absolute path for the tuning library on Linux.
 */
#include "platform/TuningLibraryPath.h"

namespace tarvo::platform {

std::filesystem::path TuningLibraryPath() {
    return "/usr/local/lib/libMTS.so";
}

} // namespace tarvo::platform
