/*
 * Implements Profile over an INI file at a fixed path, keeping no state between calls other than
 * the path. Each call reads the whole file anew through ReadWholeFile and IniFile, and each change
 * writes the whole text back through WriteFileAtomically. A read falls back to the default value
 * when the file cannot be loaded or the key is not found. Both stored and default values are cut
 * to maxChars bytes without splitting a UTF-8 sequence.
 */
#include "platform/Profile.h"

#include "platform/FileSystem.h"
#include "platform/IniFile.h"

#include <cstdint>
#include <vector>

namespace tarvo::platform {

namespace {
// Cuts at a character boundary: a UTF-8 sequence is never split, as a wide-character buffer
// never splits a character on Windows.
std::string CutToChars(std::string_view text, size_t maxChars) {
    // maxChars counts bytes here, not code points.
    if (text.size() <= maxChars)
        return std::string(text);
    size_t end = maxChars;
    // Steps back over continuation bytes (10xxxxxx) so the cut lands before a lead byte. "aé" is
    // 'a', 0xC3, 0xA9; with maxChars 2, index 2 is a continuation byte, so end moves to 1 and the
    // result is "a".
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

class IniProfile final : public Profile {
public:
    explicit IniProfile(std::string path) : path_(std::move(path)) {}

    bool Exists() const override { return FileExists(path_); }

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue, size_t maxChars) const override {
        IniFile ini;
        std::string value;
        if (Load(ini) && ini.Find(section, key, value))
            return CutToChars(value, maxChars);
        return CutToChars(defaultValue, maxChars);
    }

    bool WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override {
        IniFile ini;
        // When the existing file cannot be loaded, the write is refused and the file is left
        // untouched, so an unreadable profile is never replaced by one holding a single key.
        return Load(ini) && ini.Set(section, key, value) && Store(ini);
    }

    bool ReplaceSection(std::string_view section, const ProfileEntries& entries) override {
        IniFile ini;
        return Load(ini) && ini.ReplaceSection(section, entries) && Store(ini);
    }

private:
    // A missing file is an empty profile; an unreadable or oversized one is left alone.
    bool Load(IniFile& ini) const {
        std::vector<uint8_t> bytes;
        // A file over IniFile::kMaxFileBytes comes back kTooLarge and falls to the default case.
        switch (ReadWholeFile(path_, bytes, IniFile::kMaxFileBytes)) {
        case ReadResult::kOk:
            ini.Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            return true;
        case ReadResult::kMissing:
            return true;
        default:
            return false;
        }
    }

    bool Store(const IniFile& ini) {
        const std::string text = ini.Text();
        return WriteFileAtomically(path_, text.data(), text.size());
    }

    std::string path_;
};
} // namespace

// Only the path is stored; the file need not exist, and the first successful write creates it.
std::unique_ptr<Profile> OpenProfile(const std::string& path) {
    return std::make_unique<IniProfile>(path);
}

} // namespace tarvo::platform
