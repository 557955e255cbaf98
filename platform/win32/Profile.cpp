/*
 * Reads and writes entries of an INI-style profile file through the Windows private-profile
 * functions, widening UTF-8 to UTF-16 on the way in and narrowing back on the way out. OpenProfile
 * returns a profile for any path; with an empty widened path, writes fail and reads return the
 * default.
 */
#include "platform/Profile.h"

#include "platform/FileSystem.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace tarvo::platform {

namespace {
// A line break would split the entry into lines the next reader takes for other keys.
bool FitsOnOneLine(std::string_view text) {
    // The three-character view includes the zero, so a NUL inside the text is refused too.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

class WindowsProfile final : public Profile {
public:
    explicit WindowsProfile(const std::string& path) : utf8Path_(path), path_(WidenUtf8(path)) {}

    bool Exists() const override { return FileExists(utf8Path_); }

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue, size_t maxChars) const override {
        // A zero limit returns empty text without touching the file.
        if (maxChars == 0)
            return {};
        // The profile functions copy at most size - 1 characters and terminate them.
        const DWORD size = static_cast<DWORD>(std::min<size_t>(maxChars, 65534) + 1);
        // The buffer holds maxChars, capped at 65534, plus one for the terminator; e.g. maxChars
        // 10 gives 11, so at most 10 characters come back.
        std::vector<wchar_t> buffer(size, L'\0');
        const std::wstring wideSection = WidenUtf8(section);
        const std::wstring wideKey = WidenUtf8(key);
        const std::wstring wideDefault = WidenUtf8(defaultValue);
        const DWORD length =
            path_.empty()
                ? 0
                : GetPrivateProfileStringW(wideSection.c_str(), wideKey.c_str(),
                                           wideDefault.c_str(), buffer.data(), size, path_.c_str());
        // With no path the default is returned, cut to the same limit.
        if (path_.empty())
            return NarrowToUtf8(std::wstring_view(wideDefault).substr(0, size - 1));
        // The length is capped at size - 1 in case the system reports more than the buffer holds.
        return NarrowToUtf8(std::wstring_view(buffer.data(), std::min<DWORD>(length, size - 1)));
    }

    bool WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override {
        // Text with a line break or zero is refused, so no entry can spill into others.
        if (path_.empty() || !FitsOnOneLine(section) || !FitsOnOneLine(key) ||
            !FitsOnOneLine(value))
            return false;
        return WritePrivateProfileStringW(WidenUtf8(section).c_str(), WidenUtf8(key).c_str(),
                                          WidenUtf8(value).c_str(), path_.c_str()) != 0;
    }

    bool ReplaceSection(std::string_view section, const ProfileEntries& entries) override {
        if (path_.empty() || !FitsOnOneLine(section))
            return false;
        // "key=value" texts, each ending in a zero, and one more zero after the last; an empty
        // list (two zeros) empties the section.
        std::wstring list;
        for (const auto& [key, value] : entries) {
            // A key that is empty or holds '=' refuses the whole replacement before anything is
            // written.
            if (key.empty() || key.find('=') != std::string::npos || !FitsOnOneLine(key) ||
                !FitsOnOneLine(value))
                return false;
            list += WidenUtf8(key) + L"=" + WidenUtf8(value);
            list += L'\0';
        }
        // For no entries the list is two zeros in all: this one plus the closing one below.
        if (list.empty())
            list += L'\0';
        list += L'\0';
        return WritePrivateProfileSectionW(WidenUtf8(section).c_str(), list.c_str(),
                                           path_.c_str()) != 0;
    }

private:
    std::string utf8Path_;
    std::wstring path_;
};
} // namespace

std::unique_ptr<Profile> OpenProfile(const std::string& path) {
    return std::make_unique<WindowsProfile>(path);
}

} // namespace tarvo::platform
