#pragma once
// Test seam: lets a test bind a stand-in tuning library instead of the installed one. Nothing in
// the plug-in calls it, so a shipped instrument only ever looks in the fixed place.

#include <filesystem>

namespace tarvo::tuning {

// Drops the current binding; the next instance to register binds the library at `path` (an
// empty path restores the fixed place). Returns false, changing nothing, while any client exists.
bool SetLibraryPathForTesting(const std::filesystem::path& path);

} // namespace tarvo::tuning
