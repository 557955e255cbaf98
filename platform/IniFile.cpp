/*
 * Keeps an INI file as a list of lines that remember their original text and line break, so Text()
 * writes untouched lines back as they were read. Parse sorts each line into a section header, a
 * key, or a line kept only as text (blank, comment or unparsed). Find, Set, ReplaceSection and
 * ClearSection work on that list by case-insensitive name. Lines they create take the break style
 * of the file's first line (crlf_), and sections or entries that would break the line structure
 * are refused.
 */
#include "platform/IniFile.h"

#include <algorithm>

namespace tarvo::platform {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// ASCII letters only; other bytes, UTF-8 included, must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Blanks around it dropped, cut at a zero byte (text after it would be invisible to any C caller)
// and one pair of enclosing quotes removed.
std::string ValueAsRead(std::string_view raw) {
    std::string_view value = Trim(raw);
    // Trimmed again after the cut, so " a \0b" gives "a".
    value = Trim(value.substr(0, value.find('\0')));
    // Only a matching pair is removed: "\"x\"" gives x, "\"x" stays as it is, and blanks inside
    // the quotes are kept.
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == '"' || value.front() == '\''))
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

bool HasLineBreakOrZero(std::string_view s) {
    // The view is given length 3 so the zero byte is part of the set; a plain literal would end
    // before it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}
} // namespace

bool IniFile::SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

void IniFile::Parse(std::string_view text) {
    lines_.clear();
    crlf_ = false;
    // A leading UTF-8 byte order mark is dropped before the first line is split off.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    bool first = true;
    while (!text.empty()) {
        // Splits on "\n" only; a final line without a break still becomes a line, and a trailing
        // "\n" adds no empty one, so Text() always ends with a break.
        size_t end = text.find('\n');
        const bool broken = end != std::string_view::npos;
        std::string_view raw = text.substr(0, broken ? end : text.size());
        text.remove_prefix(broken ? end + 1 : text.size());
        Line line;
        if (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
            line.crlf = true;
        }
        // crlf_ follows the first line only; every parsed line keeps its own break.
        if (first)
            crlf_ = line.crlf;
        first = false;
        line.text = std::string(raw);
        const std::string_view body = Trim(raw);
        if (body.empty() || body.front() == ';' || body.front() == '#') {
            // blank or comment
        } else if (body.front() == '[') {
            // An unclosed "[Name" still names a section "Name"; anything after the first "]" is
            // ignored.
            const size_t close = body.find(']');
            line.kind = Kind::kSection;
            line.name = std::string(Trim(body.substr(
                1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
        } else if (const size_t eq = body.find('='); eq != std::string_view::npos) {
            const std::string_view key = Trim(body.substr(0, eq));
            if (!key.empty()) {
                line.kind = Kind::kKey;
                line.name = std::string(key);
                // The value starts after the first "=", so "a=b=c" gives key a and value "b=c".
                line.value = ValueAsRead(body.substr(eq + 1));
            }
        }
        lines_.push_back(std::move(line));
    }
}

std::string IniFile::Text() const {
    std::string out;
    for (const Line& line : lines_) {
        out += line.text;
        out += line.crlf ? "\r\n" : "\n";
    }
    return out;
}

size_t IniFile::FindSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Kind::kSection && SameName(lines_[i].name, section))
            return i;
    }
    // lines_.size() stands for "not found"; callers compare against it.
    return lines_.size();
}

// Lines above the first header belong to no section and are never searched.
size_t IniFile::SectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::kSection)
        ++i;
    return i;
}

bool IniFile::Find(std::string_view section, std::string_view key, std::string& value) const {
    const size_t header = FindSection(section);
    if (header == lines_.size())
        return false;
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        // When a key appears twice in a section, the first one wins.
        if (lines_[i].kind == Kind::kKey && SameName(lines_[i].name, key)) {
            value = lines_[i].value;
            return true;
        }
    }
    return false;
}

// "]" is refused because Parse ends a section name at the first "]".
bool IniFile::StorableSection(std::string_view section) {
    section = Trim(section);
    return !section.empty() && !HasLineBreakOrZero(section) &&
           section.find(']') == std::string_view::npos;
}

bool IniFile::StorableEntry(std::string_view key, std::string_view value) {
    key = Trim(key);
    // A leading "[", ";" or "#" would read back as a header or a comment, and "=" would move the
    // split point.
    return !key.empty() && !HasLineBreakOrZero(key) && !HasLineBreakOrZero(value) &&
           key.find('=') == std::string_view::npos && key.front() != '[' && key.front() != ';' &&
           key.front() != '#';
}

IniFile::Line IniFile::KeyLine(std::string_view key, std::string_view value) const {
    Line line;
    line.crlf = crlf_;
    line.kind = Kind::kKey;
    line.name = std::string(Trim(key));
    // The line is written with the value as given, while value holds what Parse would read back:
    // setting "\"x\"" writes k="x", and Find then returns x.
    line.text = line.name + "=" + std::string(Trim(value));
    line.value = ValueAsRead(value);
    return line;
}

IniFile::Line IniFile::SectionLine(std::string_view section) const {
    Line line;
    line.crlf = crlf_;
    line.kind = Kind::kSection;
    line.name = std::string(Trim(section));
    line.text = "[" + line.name + "]";
    return line;
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    if (!StorableSection(section) || !StorableEntry(key, value))
        return false;
    Line entry = KeyLine(key, value);

    const size_t header = FindSection(section);
    // A missing section is appended at the end of the file, followed by its one entry.
    if (header == lines_.size()) {
        lines_.push_back(SectionLine(section));
        lines_.push_back(std::move(entry));
        return true;
    }

    const size_t end = SectionEnd(header);
    size_t insertAt = header + 1;
    for (size_t i = header + 1; i < end; ++i) {
        Line& line = lines_[i];
        if (line.kind == Kind::kKey && SameName(line.name, entry.name)) {
            // The key keeps the spelling and the line break it had in the file.
            const bool crlf = line.crlf;
            // line.name keeps the file's spelling, so setting "KEY" over an existing "Key=" writes
            // "Key=new"; later duplicates are left as they are.
            line = KeyLine(line.name, value);
            line.crlf = crlf;
            return true;
        }
        // New keys go after the section's last non-blank line (comments count), so blank lines
        // before the next header stay in place.
        if (!Trim(line.text).empty())
            insertAt = i + 1;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(entry));
    return true;
}

bool IniFile::ReplaceSection(std::string_view section,
                             const std::vector<std::pair<std::string, std::string>>& entries) {
    if (!StorableSection(section))
        return false;
    for (const auto& [key, value] : entries) {
        if (!StorableEntry(key, value))
            return false;
    }
    // Empties every section of this name but keeps their headers, so the refill below goes right
    // after the first header.
    ClearSection(section);
    size_t at = FindSection(section);
    if (at == lines_.size()) {
        // No header is created just to hold nothing.
        if (entries.empty())
            return true;
        lines_.push_back(SectionLine(section));
    }
    // Entries are inserted directly after the header, in the order given.
    ++at;
    for (const auto& [key, value] : entries)
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at++), KeyLine(key, value));
    return true;
}

void IniFile::ClearSection(std::string_view section) {
    section = Trim(section);
    std::vector<Line> kept;
    kept.reserve(lines_.size());
    bool inside = false;
    // Section headers are always kept; only the lines under a matching header are dropped, and
    // lines above the first header stay.
    for (Line& line : lines_) {
        if (line.kind == Kind::kSection)
            inside = SameName(line.name, section);
        else if (inside)
            continue;
        kept.push_back(std::move(line));
    }
    lines_ = std::move(kept);
}

} // namespace tarvo::platform
