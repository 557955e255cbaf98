#pragma once
// The generated part of a Markdown file: the lines between a begin and an end marker comment,
// which a tool may rewrite while everything around them stays as written.

#include <optional>
#include <string>

namespace paramtable {

inline constexpr const char* kBeginMarker =
    "<!-- parameter table: begin (printed by tarvo-paramtable; do not edit by hand) -->\n";
inline constexpr const char* kEndMarker = "<!-- parameter table: end -->\n";

// Where the generated text lies: [begin, end) of the document, the marker lines excluded.
struct Region {
    size_t begin;
    size_t end;
};

// The region between the markers, or nothing (with `error` set) when a marker is missing,
// appears twice, or the end marker comes first. Each marker must fill a line of its own.
std::optional<Region> FindRegion(const std::string& document, std::string& error);

} // namespace paramtable
