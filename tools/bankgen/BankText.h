#pragma once
// The factory bank's program text: programs as "[Name]" lines, each followed by lines
// "Parameter Name = value" (plain values, enumerations by their display text). Blank lines, lines
// starting with '#' and the rest of a value line from a '#' on are comments. Only the layout is
// checked here; names and values are checked against the instrument's real parameters when the bank
// is built.

#include <string>
#include <vector>

namespace tarvo::bankgen {

struct Assignment {
    std::string parameter;
    std::string value;
    int line = 0;
};

struct ProgramText {
    std::string name;
    int line = 0;
    std::vector<Assignment> assignments;
};

// Reads `text` (the contents of `fileName`, used in messages). On failure returns false with one
// message per fault in `errors`, each "file:line: what".
bool ParseBankText(const std::string& text, const std::string& fileName,
                   std::vector<ProgramText>& programs, std::vector<std::string>& errors);

} // namespace tarvo::bankgen
