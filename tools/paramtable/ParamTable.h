#pragma once
// The manual's reference table of all parameters, written in Markdown from the parameter records
// of a live instrument, so the manual shows what hosts and the editor show.

#include <string>

namespace tarvo {
class PluginCore;
}

namespace paramtable {

// The table of every parameter (index, name, section, values, default, unit) followed by the
// list of modulation sources. Reads the records as they are: call it with every parameter at its
// default, so that displays which depend on another parameter read as a fresh program shows
// them. Caller holds the instance mutex.
std::string ParameterTableMarkdown(const tarvo::PluginCore& core);

} // namespace paramtable
