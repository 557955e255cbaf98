#include "ManualRegion.h"

#include <string_view>

namespace paramtable {

namespace {

constexpr size_t kNone = std::string::npos;

// The position of `line` where it fills a whole line of `document`; kNone when it does not
// occur so, and kNone with `twice` set when it occurs more than once.
size_t FindLine(const std::string& document, std::string_view line, bool& twice) {
    size_t found = kNone;
    twice = false;
    for (size_t at = document.find(line); at != kNone; at = document.find(line, at + 1)) {
        if (at != 0 && document[at - 1] != '\n')
            continue;
        if (found != kNone) {
            twice = true;
            return kNone;
        }
        found = at;
    }
    return found;
}

} // namespace

std::optional<Region> FindRegion(const std::string& document, std::string& error) {
    const std::string_view begin = kBeginMarker;
    const std::string_view end = kEndMarker;
    bool twice = false;
    const size_t b = FindLine(document, begin, twice);
    if (b == kNone) {
        error = twice ? "the begin marker appears more than once" : "the begin marker is missing";
        return std::nullopt;
    }
    const size_t e = FindLine(document, end, twice);
    if (e == kNone) {
        error = twice ? "the end marker appears more than once" : "the end marker is missing";
        return std::nullopt;
    }
    if (e < b + begin.size()) {
        error = "the end marker comes before the begin marker";
        return std::nullopt;
    }
    return Region{b + begin.size(), e};
}

} // namespace paramtable
