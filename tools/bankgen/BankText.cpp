/*
 * Splits the program text into lines and sorts each into a comment, a program header or an
 * assignment, checking only the layout. A header starts a new ProgramText and resets the set of
 * parameters seen, so a repeated parameter is caught per program while a repeated program name is
 * caught across the whole file. Each fault is recorded with file and line and parsing carries on,
 * so one run reports them all.
 */
#include "BankText.h"

#include <set>

namespace tarvo::bankgen {

namespace {
std::string Trimmed(const std::string& s) {
    // Only spaces and tabs count as blanks; an all-blank string yields an empty one.
    const size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    const size_t end = s.find_last_not_of(" \t");
    return s.substr(begin, end - begin + 1);
}
} // namespace

bool ParseBankText(const std::string& text, const std::string& fileName,
                   std::vector<ProgramText>& programs, std::vector<std::string>& errors) {
    const size_t errorsBefore = errors.size();
    auto fail = [&](int line, const std::string& what) {
        errors.push_back(fileName + ":" + std::to_string(line) + ": " + what);
    };
    std::set<std::string> programNames;
    std::set<std::string> parametersSeen;
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string raw = text.substr(start, end - start);
        // start moves past the newline; on a last line with no newline, end is text.size() and the
        // loop ends.
        start = end + 1;
        ++lineNumber;
        // Drops a Windows line ending, so "[Pad]\r" reads as "[Pad]".
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        const std::string line = Trimmed(raw);
        if (line.empty() || line[0] == '#')
            continue;

        if (line.front() == '[') {
            if (line.back() != ']') {
                fail(lineNumber, "a program line must end with ']'");
                continue;
            }
            // The text between the brackets, e.g. "[ Lead]" gives " Lead", which the blank test
            // below refuses.
            const std::string name = line.substr(1, line.size() - 2);
            if (name.empty() || name != Trimmed(name)) {
                fail(lineNumber, "a program name must not be empty or start or end with blanks");
                continue;
            }
            // A repeated name is reported but the program is still added, so its assignments are
            // still checked and attached to it.
            if (!programNames.insert(name).second)
                fail(lineNumber, "program \"" + name + "\" is named twice");
            programs.push_back({name, lineNumber, {}});
            parametersSeen.clear();
            continue;
        }

        // A '#' after a value starts a comment (no parameter name or value text holds one).
        const std::string assignment = Trimmed(line.substr(0, line.find('#')));
        const size_t equals = assignment.find('=');
        if (equals == std::string::npos) {
            fail(lineNumber, "expected \"[Program Name]\" or \"Parameter Name = value\"");
            continue;
        }
        Assignment a{Trimmed(assignment.substr(0, equals)), Trimmed(assignment.substr(equals + 1)),
                     lineNumber};
        // Tested only after the '=' split, so a line with no '=' is reported as a layout fault
        // even before the first program.
        if (programs.empty()) {
            fail(lineNumber, "a value before the first program");
            continue;
        }
        if (a.parameter.empty() || a.value.empty()) {
            fail(lineNumber, "a parameter name and a value are both needed");
            continue;
        }
        if (!parametersSeen.insert(a.parameter).second) {
            fail(lineNumber, "\"" + a.parameter + "\" is set twice in program \"" +
                                 programs.back().name + "\"");
            continue;
        }
        programs.back().assignments.push_back(std::move(a));
    }
    return errors.size() == errorsBefore;
}

} // namespace tarvo::bankgen
