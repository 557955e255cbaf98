/*
 * Wraps POSIX file calls for the platform layer: existence checks, folder and empty-file creation,
 * bounded whole-file reads and atomic replacement. ReadWholeFile reports missing, failed and
 * oversized files as separate results, and on anything but success it leaves the output empty.
 * WriteFileAtomically first follows a symbolic link to its target. It then writes a fresh
 * temporary file beside that target, syncs it and renames it over the target, so readers see
 * either the old contents or the new.
 */
#include "platform/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvo::platform {

namespace {
// Writes everything or fails; write() may take fewer bytes than asked or be interrupted.
bool WriteAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero return with bytes still left would loop forever, so it counts as a failure, as
        // does any error other than EINTR.
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A symbolic link is replaced through its target, so the link itself survives the save.
std::string ResolveTarget(const std::string& path) {
    struct stat st {};
    // lstat rather than stat, so a plain file or a missing path comes back unchanged and only a
    // link is resolved.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* real = ::realpath(path.c_str(), nullptr);
    // If the link cannot be resolved, for instance because it dangles, the path is returned as
    // given and the later rename replaces the link itself.
    if (!real)
        return path;
    std::string resolved(real);
    std::free(real);
    return resolved;
}
} // namespace

// PATH_MAX counts the terminating null, so one character fewer is usable.
size_t MaxPathChars() { return PATH_MAX - 1; }

std::string JoinPath(const std::string& folder, const std::string& name) {
    // An empty folder yields the bare name; JoinPath("a/", "b") and JoinPath("a", "b") both give
    // "a/b".
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateFolder(const std::string& path) {
    if (path.empty())
        return false;
    // A folder that already exists counts as success; a file of that name does not.
    return ::mkdir(path.c_str(), 0777) == 0 || FolderExists(path);
}

bool CreateEmptyFile(const std::string& path) {
    if (path.empty())
        return false;
    // O_EXCL makes this fail when anything already exists at the path, so an existing file is
    // never truncated.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    return ::close(fd) == 0;
}

ReadResult ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes) {
    out.clear();
    if (path.empty())
        return ReadResult::kMissing;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::kMissing : ReadResult::kFailed;
    ReadResult result = ReadResult::kOk;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result = ReadResult::kFailed;
    } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        result = ReadResult::kTooLarge;
    } else {
        // The size is only a hint: the file may change while we read, so read until the end and
        // still refuse to go past the limit.
        out.resize(static_cast<size_t>(st.st_size));
        size_t have = 0;
        for (;;) {
            if (have == out.size()) {
                // Once the buffer has reached the limit, a one-byte probe shows whether the file
                // grew past it. For example, with maxBytes 10 and a file that grew from 10 to 11
                // bytes, the probe gets a byte and the result is kTooLarge.
                if (out.size() >= maxBytes) {
                    uint8_t probe;
                    const ssize_t extra = ::read(fd, &probe, 1);
                    if (extra > 0)
                        result = ReadResult::kTooLarge;
                    else if (extra < 0)
                        result = ReadResult::kFailed;
                    break;
                }
                // A file that grew since fstat is read in 4096-byte steps, each clamped to
                // maxBytes.
                out.resize(std::min(maxBytes, out.size() + 4096));
            }
            const ssize_t n = ::read(fd, out.data() + have, out.size() - have);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result = ReadResult::kFailed;
                break;
            }
            if (n == 0)
                break;
            have += static_cast<size_t>(n);
        }
        // Trims to the bytes actually read, for a file that shrank during the read.
        out.resize(have);
    }
    ::close(fd);
    // Any failure leaves out empty, so callers never see a partial file.
    if (result != ReadResult::kOk)
        out.clear();
    return result;
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size) {
    // Null data is accepted only for a zero-byte write.
    if (path.empty() || (size > 0 && !data))
        return false;
    const std::string target = ResolveTarget(path);

    // A name of our own beside the target: same folder, so the rename never crosses devices.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    // Up to 16 names are tried. Only a name collision (EEXIST) moves on to the next counter value;
    // any other open error gives up at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = target + ".tmp" + std::to_string(::getpid()) + "-" +
               std::to_string(counter.fetch_add(1));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    // Keep the permissions of the file we replace.
    struct stat st {};
    // The temporary file starts as 0666 under the umask, so the mode bits of an existing regular
    // target are copied to keep the save from changing them.
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(fd, st.st_mode & 07777);

    bool ok = WriteAll(fd, data, size);
    // fsync comes before the rename so that the target name never refers to data not yet on disk.
    // fsync and close still run after an earlier failure, so the descriptor is always closed.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    // On any failure the temporary file is removed and the target keeps its old contents.
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace tarvo::platform
