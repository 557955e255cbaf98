/*
 * Builds the manual's parameter table in Markdown from the parameter records of a PluginCore. For
 * each index the core returns a record for, a row gets the name, the editor section, the value
 * range or choices, the default and the unit. Sections come from a fixed table of group start
 * indices, and units from the display function or a name prefix. A second table lists the
 * modulation sources. Every cell goes through Cell, so a bar or a doubled blank in a text cannot
 * break the Markdown.
 */
#include "ParamTable.h"

#include "core/PluginCore.h"
#include "instrument/ParameterDisplay.h"
#include "instrument/ParameterIndex.h"
#include "instrument/ParameterTexts.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace paramtable {

namespace {

using namespace tarvo;

// The editor section a parameter belongs to. The index order is fixed for good, so the group
// boundaries of the index list are too; the last four were added after the first release.
std::string SectionOf(int index) {
    struct Group {
        int first;
        const char* section;
    };
    // The loop below keeps the last entry whose first index the parameter has reached, so the
    // entries must stay in ascending index order; an index from kUnison up to just before
    // kEnv1Trigger therefore maps to Master again.
    static constexpr Group kGroups[] = {
        {kVoices, "Master"},
        {kOsc1Wave, "Oscillator 1"},
        {kOsc2Wave, "Oscillator 2"},
        {kOsc1ToFilter1, "Filter 1 input"},
        {kFilter1Mode, "Filter 1"},
        {kOsc1ToFilter2, "Filter 2 input"},
        {kFilter2Mode, "Filter 2"},
        {kFilter1Level, "Filter 1 output"},
        {kFilter2Level, "Filter 2 output"},
        {kLfo1Wave, "LFO 1"},
        {kLfo2Wave, "LFO 2"},
        {kLfo3Wave, "LFO 3"},
        {kEnv1Attack, "Envelope 1"},
        {kEnv2Attack, "Envelope 2"},
        {kEnv3Attack, "Envelope 3"},
        {kUnison, "Master"},
        {kEnv1Trigger, "Envelope 1"},
        {kEnv2Trigger, "Envelope 2"},
        {kEnv3Trigger, "Envelope 3"},
    };
    // An index below kVoices matches no group and gets an empty section.
    const char* section = "";
    for (const Group& group : kGroups)
        if (index >= group.first)
            section = group.section;
    return section;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr stops at the end of text, so a prefix longer than the text compares unequal rather
    // than reading past it.
    return text.substr(0, prefix.size()) == prefix;
}

// The records carry no unit labels (the editor prints none beside its values), so the manual
// names the units of the numbers here: by display function, else by the parameter's name.
std::string UnitOf(const Parameter& p) {
    // Compared by function address, so only records that point at these exact formatters get these
    // units; the name prefixes below are tried in order and the first match wins.
    if (p.displayFunction == &FormatDecibels)
        return "dB";
    if (p.displayFunction == &FormatCutoff)
        return "Hz";
    if (p.displayFunction == &FormatPolyphony)
        return "voices";
    const std::string_view name = p.name;
    if (StartsWith(name, "Portamnt"))
        return "seconds";
    if (StartsWith(name, "PB Range") || StartsWith(name, "Pitch "))
        return "semitones";
    if (StartsWith(name, "Tune "))
        return "1/128 semitone";
    if (StartsWith(name, "LFOFrq"))
        return "Hz, or a note value with SYNC on";
    return "";
}

bool UsesList(const Parameter& p, const TextList& list) {
    // A record matches a list only when it has exactly list.count entries whose values run 0, 1, 2
    // and so on in order and whose texts equal the list's texts character for character.
    if (static_cast<int>(p.displayTexts.size()) != list.count)
        return false;
    for (int i = 0; i < list.count; ++i)
        if (p.displayTexts[i].value != i || std::strcmp(p.displayTexts[i].text, list.At(i)) != 0)
            return false;
    return true;
}

std::string ValuesOf(const Parameter& p) {
    if (p.type == kParamEnumeration) {
        if (UsesList(p, kModSourceTexts))
            return "a modulation source (list below)";
        std::string texts;
        // Other enumerations list their own texts in record order, joined by a comma and a blank;
        // texts A and B give "A, B".
        for (const DisplayText& entry : p.displayTexts)
            texts += (texts.empty() ? "" : ", ") + std::string(entry.text);
        return texts;
    }
    // Other types show min and max through the record's own formatter with the same flags as the
    // Default column, so range and default read alike.
    return p.FormatValue(p.min, false, true) + " to " + p.FormatValue(p.max, false, true);
}

// Table cells hold no bars; a run of blanks would collapse anyway.
std::string Cell(std::string text) {
    // A bar becomes \| so it does not split the cell; a blank after a blank already written is
    // dropped, so "a  b" becomes "a b".
    std::string out;
    for (char c : text) {
        if (c == '|')
            out += "\\|";
        else if (c == ' ' && !out.empty() && out.back() == ' ')
            continue;
        else
            out += c;
    }
    return out;
}

} // namespace

std::string ParameterTableMarkdown(const PluginCore& core) {
    std::string out = "| # | Name | Section | Values | Default | Unit |\n"
                      "|--:|---|---|---|---|---|\n";
    // An index whose record is null gets no row, so the numbers in the first column can skip.
    for (int i = 0; i < PluginCore::kNumParams; ++i) {
        const Parameter* p = core.ParamAt(i);
        if (!p)
            continue;
        out += "| " + std::to_string(i) + " | " + Cell(p->name) + " | " + Cell(SectionOf(i)) +
               " | " + Cell(ValuesOf(*p)) + " | " +
               Cell(p->FormatValue(p->defaultValue, false, true)) + " | " + Cell(UnitOf(*p)) +
               " |\n";
    }
    out += "\nModulation sources: the value a host automates, the short name the source selector "
           "and hosts show, and the name in the selector's menu.\n\n"
           "| Value | Shown as | Menu name |\n"
           "|--:|---|---|\n";
    // Each row takes the entries at position v of both lists, so kModSourceNames must hold at
    // least kModSourceTexts.count entries.
    for (int v = 0; v < kModSourceTexts.count; ++v)
        out += "| " + std::to_string(v) + " | " + Cell(kModSourceTexts.At(v)) + " | " +
               Cell(kModSourceNames.At(v)) + " |\n";
    return out;
}

} // namespace paramtable
