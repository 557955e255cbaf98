#pragma once
// An INI text held in memory with the lookup rules of the Windows profile functions: section and
// key names compare without regard to ASCII case, the first section of a name and the first key
// of a name within it win, blanks around names and values are dropped, and a value enclosed in
// matching quotes loses them. Edits keep every other line as it was, comments included.
// Portable code: it backs the profile service where the system has none. Not thread-safe.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvo::platform {

class IniFile {
public:
    // A configuration file this large is not ours: it is neither read nor rewritten.
    static constexpr size_t kMaxFileBytes = 1u << 20;

    IniFile() = default;
    explicit IniFile(std::string_view text) { Parse(text); }

    // Any bytes are accepted; lines that are neither a section, a key=value pair nor blank are
    // kept and otherwise ignored.
    void Parse(std::string_view text);
    std::string Text() const;

    // False when the section or the key is missing.
    bool Find(std::string_view section, std::string_view key, std::string& value) const;
    // Replaces the first matching key's value or adds the key (and the section) at the end of the
    // section. False, with nothing changed, for names or values that cannot be stored on one line:
    // line breaks or zero bytes anywhere, '=' in a key, ']' in a section name, empty names.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes every line inside each section of that name; the section headers stay.
    void ClearSection(std::string_view section);
    // ClearSection, then the entries in order inside the first section of that name (added at the
    // end when missing and there are entries). False, with nothing changed, when any name or
    // value is refused as by Set.
    bool ReplaceSection(std::string_view section,
                        const std::vector<std::pair<std::string, std::string>>& entries);

    static bool SameName(std::string_view a, std::string_view b);

private:
    enum class Kind { kOther, kSection, kKey };
    struct Line {
        std::string text;  // as read, without the line break
        bool crlf = false; // the line ended in CR LF
        Kind kind = Kind::kOther;
        std::string name;  // section or key name, trimmed
        std::string value; // key value, trimmed and unquoted
    };

    static bool StorableSection(std::string_view section);
    static bool StorableEntry(std::string_view key, std::string_view value);
    Line KeyLine(std::string_view key, std::string_view value) const;
    Line SectionLine(std::string_view section) const;

    // Index of the first header of that section, or lines_.size().
    size_t FindSection(std::string_view section) const;
    // One past the last line belonging to the section whose header is at `header`.
    size_t SectionEnd(size_t header) const;

    std::vector<Line> lines_;
    bool crlf_ = false; // lines we add follow the file's first line break
};

} // namespace tarvo::platform
