/*
 * Finds the user's home, config, Documents and Desktop folders on Linux. Home comes from HOME, or
 * from the password database when HOME is empty. The config folder is XDG_CONFIG_HOME when it is
 * absolute, otherwise home/.config. Documents and Desktop are looked up in user-dirs.dirs inside
 * that config folder; when that gives nothing, home plus a fixed name is used. Every result has
 * trailing slashes trimmed, and is empty when nothing can be found.
 */
#include "platform/UserFolders.h"

#include "platform/FileSystem.h"

#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace tarvo::platform {

namespace {
// An unset variable and an empty one both give an empty string, and callers treat both as absent.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The size > 1 test keeps a lone "/"; "/home/a//" becomes "/home/a".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (!home.empty())
        return WithoutTrailingSlash(home);
    // No HOME (started by a service): ask the password database.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A zero return with found still null means no entry exists for the uid, so both are checked
    // before pw_dir is used.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return WithoutTrailingSlash(found->pw_dir);
    return {};
}

// The folder named for `key` ("DOCUMENTS", "DESKTOP") in the user's user-dirs.dirs, a shell
// fragment of lines like XDG_DOCUMENTS_DIR="$HOME/Documents". Only the two forms the XDG tools
// write are understood: "$HOME/..." and an absolute path.
std::string XdgUserFolder(const std::string& key, const std::string& home) {
    // user-dirs.dirs is read from the same folder ApplicationDataFolder picks, so XDG_CONFIG_HOME
    // also moves this lookup.
    const std::string config = ApplicationDataFolder();
    if (config.empty())
        return {};
    std::vector<uint8_t> bytes;
    // Reading is capped at 64 KiB; any result other than kOk, including a missing file, yields
    // empty.
    if (ReadWholeFile(JoinPath(config, "user-dirs.dirs"), bytes, 64 * 1024) != ReadResult::kOk)
        return {};
    const std::string text(bytes.begin(), bytes.end());
    const std::string wanted = "XDG_" + key + "_DIR=";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        // start moves past the newline before any check, so each continue below goes on to the
        // next line.
        start = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.substr(0, wanted.size()) != wanted)
            continue;
        line.remove_prefix(wanted.size());
        // Unquoted values are skipped, and a later line with the same key can still match.
        if (line.size() < 2 || line.front() != '"')
            continue;
        const size_t close = line.find('"', 1);
        if (close == std::string_view::npos)
            continue;
        std::string_view value = line.substr(1, close - 1);
        // Example: "$HOME/Documents" with home "/home/a" gives "/home/a/Documents"; with no home
        // known the lookup gives up.
        if (value.substr(0, 5) == "$HOME") {
            if (home.empty())
                return {};
            return WithoutTrailingSlash(home + std::string(value.substr(5)));
        }
        if (!value.empty() && value.front() == '/')
            return WithoutTrailingSlash(std::string(value));
    }
    return {};
}

std::string UserFolder(const char* key, const char* fallback) {
    const std::string home = HomeFolder();
    std::string folder = XdgUserFolder(key, home);
    // The fallback applies only when the file gave nothing; with no home either, the result stays
    // empty.
    if (folder.empty() && !home.empty())
        folder = JoinPath(home, fallback);
    return folder;
}
} // namespace

std::string ApplicationDataFolder() {
    // Relative values are invalid by the XDG rules and must be ignored.
    const std::string xdg = Environment("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME is used only when it starts with '/'.
    if (!xdg.empty() && xdg.front() == '/')
        return WithoutTrailingSlash(xdg);
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : JoinPath(home, ".config");
}

std::string DocumentsFolder() { return UserFolder("DOCUMENTS", "Documents"); }
std::string DesktopFolder() { return UserFolder("DESKTOP", "Desktop"); }

} // namespace tarvo::platform
