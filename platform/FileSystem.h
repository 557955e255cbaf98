#pragma once
// Files as portable code needs them. Paths are UTF-8 text on every platform; the Windows side
// converts them to UTF-16 so that names outside the ANSI code page work.
// Any thread; nothing here holds state between calls.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvo::platform {

// Longest path, in characters, that the platform's file functions take.
size_t MaxPathChars();

// `folder` + separator + `name`; no separator is added when the folder already ends in one or is
// empty.
std::string JoinPath(const std::string& folder, const std::string& name);

bool FileExists(const std::string& path);   // a file, not a folder
bool FolderExists(const std::string& path); // a folder, not a file
// Creates one folder level; true when the folder exists afterwards.
bool CreateFolder(const std::string& path);
// Creates an empty file only when nothing exists at `path`; true when this call created it.
bool CreateEmptyFile(const std::string& path);

enum class ReadResult { kOk, kMissing, kTooLarge, kFailed };
// Reads a whole file. Files larger than maxBytes are not read at all (kTooLarge).
ReadResult ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes);

// Replaces the file at `path` by `size` bytes so that a failure at any point leaves the previous
// file as it was: the bytes go to a temporary file in the same folder, which is flushed, closed and
// then renamed over the target. Short writes and close failures count as failures, and the
// temporary file is removed after any failure.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size);

} // namespace tarvo::platform
