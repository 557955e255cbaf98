#pragma once
// A per-user INI settings file reached through the system's profile services (the Windows profile
// functions; on Linux our own INI engine with the same rules). Section and key names compare
// without regard to case. UI or constructor thread; one file may be shared by several instances,
// each of which sees the others' writes at its next read.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvo::platform {

using ProfileEntries = std::vector<std::pair<std::string, std::string>>; // key, value

class Profile {
public:
    virtual ~Profile() = default;

    // True when the file exists.
    virtual bool Exists() const = 0;
    // The key's value, or `defaultValue` when the file, section or key is missing; in either case
    // cut to at most maxChars characters.
    virtual std::string ReadString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue, size_t maxChars) const = 0;
    // Creates the file, section and key as needed. False when nothing could be written.
    virtual bool WriteString(std::string_view section, std::string_view key,
                             std::string_view value) = 0;
    // Replaces every key of the section by the entries, in their order, in one write.
    virtual bool ReplaceSection(std::string_view section, const ProfileEntries& entries) = 0;
    bool ClearSection(std::string_view section) { return ReplaceSection(section, {}); }
};

// The profile kept in the file at `path` (UTF-8). Never null; a missing file reads as empty.
std::unique_ptr<Profile> OpenProfile(const std::string& path);

} // namespace tarvo::platform
