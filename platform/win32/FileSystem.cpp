/*
 * Carries out file and folder operations on UTF-8 paths by widening them to UTF-16 and calling the
 * wide Win32 functions, and refuses an empty path before any system call. Reads and writes go in
 * pieces of at most 2^30 bytes so each count fits a DWORD. WriteFileAtomically writes a fresh
 * temporary file beside the target, flushes and closes it, and only then moves it over the target.
 */
#include "platform/FileSystem.h"

#include "platform/win32/WideText.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

namespace tarvo::platform {

namespace {
// An empty path gets INVALID_FILE_ATTRIBUTES, so FileExists and FolderExists both report false for
// it.
DWORD Attributes(const std::string& path) {
    if (path.empty())
        return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW(WidenUtf8(path).c_str());
}

// WriteFile takes a DWORD count and may write fewer bytes than asked.
bool WriteAll(HANDLE file, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // A large write goes in capped pieces; e.g. 3 GiB goes as three writes of 1 GiB.
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
        DWORD written = 0;
        // Zero bytes written without an error would loop forever, so it counts as a failure.
        if (!WriteFile(file, p, piece, &written, nullptr) || written == 0)
            return false;
        p += written;
        size -= written;
    }
    return true;
}
} // namespace

// One character of MAX_PATH is kept for the terminating zero.
size_t MaxPathChars() { return MAX_PATH - 1; }

std::string JoinPath(const std::string& folder, const std::string& name) {
    // An empty folder, or one already ending in a separator, takes the name as it is; e.g. "C:\a"
    // and "b" give "C:\a\b".
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/')
        return folder + name;
    return folder + '\\' + name;
}

bool FileExists(const std::string& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateFolder(const std::string& path) {
    if (path.empty())
        return false;
    // An existing folder counts as success, so creating the same folder twice returns true both
    // times; a file of that name gives false.
    return CreateDirectoryW(WidenUtf8(path).c_str(), nullptr) || FolderExists(path);
}

bool CreateEmptyFile(const std::string& path) {
    if (path.empty())
        return false;
    // CREATE_NEW fails when the path already exists, so an existing file is never truncated.
    HANDLE file = CreateFileW(WidenUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    return CloseHandle(file) != 0;
}

ReadResult ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes) {
    out.clear();
    if (path.empty())
        return ReadResult::kMissing;
    HANDLE file =
        CreateFileW(WidenUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Only a missing file or folder is kMissing; any other open failure, such as denied
        // access, is kFailed.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::kMissing
                                                                              : ReadResult::kFailed;
    }
    ReadResult result = ReadResult::kOk;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        result = ReadResult::kFailed;
    } else if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        result = ReadResult::kTooLarge;
    } else {
        out.resize(static_cast<size_t>(size.QuadPart));
        size_t have = 0;
        while (have < out.size()) {
            const DWORD piece = static_cast<DWORD>(std::min<size_t>(out.size() - have, 1u << 30));
            DWORD got = 0;
            if (!ReadFile(file, out.data() + have, piece, &got, nullptr)) {
                result = ReadResult::kFailed;
                break;
            }
            if (got == 0)
                break; // the file shrank while we read it
            have += got;
        }
        // If the file shrank, out is cut to the bytes actually read.
        out.resize(have);
    }
    CloseHandle(file);
    // On any result but kOk the caller gets an empty buffer.
    if (result != ReadResult::kOk)
        out.clear();
    return result;
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size) {
    // A null data pointer is allowed only for zero bytes.
    if (path.empty() || (size > 0 && !data))
        return false;
    const std::wstring target = WidenUtf8(path);
    // An empty widened path is refused as well.
    if (target.empty())
        return false;

    // A name of our own beside the target, so the final move stays on one volume.
    static std::atomic<unsigned> counter{0};
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    // Up to 16 names are tried, each with the process id and a fresh counter value, e.g.
    // "x.ini.tmp1234-0"; a name that already exists moves on to the next.
    for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = target + L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(counter.fetch_add(1));
        file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        // Any error other than the name being taken ends the write without touching the target.
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    if (file == INVALID_HANDLE_VALUE)
        return false;

    bool ok = WriteAll(file, data, size);
    // Flush and close run even after a failed write, so the handle is closed either way, and ok
    // stays false once any step fails.
    ok = FlushFileBuffers(file) && ok;
    ok = CloseHandle(file) && ok;
    // std::rename does not replace an existing file on Windows; this does.
    ok = ok && MoveFileExW(temp.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    // On failure the temporary file is deleted.
    if (!ok)
        DeleteFileW(temp.c_str());
    return ok;
}

} // namespace tarvo::platform
