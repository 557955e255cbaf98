#pragma once
// The rules of the editor's in-place text entry that do not depend on a window system: which
// characters an entry takes, how long its text may grow, and how a typed number is read. Every
// backend's entry and the editor's commit share them. Any thread (no state).

#include <cstdint>
#include <optional>
#include <string>

namespace tarvo {

class Parameter;

namespace entrytext {

// An entry bound to a parameter takes only what a number of its kind can hold: digits and signs,
// plus a decimal point for continuous parameters. Without a parameter everything goes.
bool Accepts(const Parameter* parameter, char32_t character);

// Characters (UTF-8 code points, not bytes) in `text`.
size_t CountCharacters(const std::string& text);

// The first `limit` characters of `text`, never splitting a UTF-8 sequence; limit <= 0 keeps all.
std::string CutToCharacters(const std::string& text, int32_t limit);

// The decimal number at the start of `text` (leading blanks and a sign allowed, anything after it
// ignored), read with a point whatever the process's locale. Nothing when no digits start the
// text or the number is not finite.
std::optional<double> ParseNumber(const std::string& text);

} // namespace entrytext
} // namespace tarvo
