/*
 * Checks each program's text against the instrument's own parameter table and turns the programs
 * into a bank file image. ApplyProgram resets every parameter to its default and then applies the
 * program's assignments, adding one message per fault. BuildBankImage first runs it over all
 * programs to gather every error. It then names all slots, applies each program again and writes
 * the instrument's state record into that program's slot. Finally it serialises the presets behind
 * a fixed bank header whose length field counts kHeaderBytes plus the chunk, and the finished
 * image must be exactly kBankFileBytes long.
 */
#include "BankImage.h"

#include "core/FileImage.h"
#include "core/ProgramFiles.h"
#include "instrument/Tarvo.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tarvo::bankgen {

namespace {
// Linear search by exact, case-sensitive name over every parameter; -1 when none matches, which
// ApplyProgram reports as an unknown parameter.
int FindParameter(Tarvo& synth, const std::string& name) {
    for (int i = 0; i < PluginCore::kNumParams; ++i)
        if (name == synth.ParamAt(i)->name)
            return i;
    return -1;
}

// Plain decimal numbers only: no blanks, no "inf" or "nan", nothing after the number.
bool ParseNumber(const std::string& text, double& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars does not take a leading '+', so one is skipped here; a '-' is left for from_chars
    // itself.
    if (begin != end && *begin == '+')
        ++begin;
    double v = 0.0;
    // With chars_format::fixed an exponent form such as "1e3" parses only the "1", so stop falls
    // short of end and it is refused, as is any trailing text or an empty string; the isfinite
    // test refuses any infinite or NaN result.
    const auto [stop, error] = std::from_chars(begin, end, v, std::chars_format::fixed);
    if (error != std::errc() || stop != end || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

std::string NumberText(double v) {
    char text[32];
    // %g keeps the range message short, e.g. 0.5 prints as "0.5" and 1000000 as "1e+06".
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string TextChoices(const Parameter& p) {
    std::string list;
    // Joins the display texts with ", ", e.g. "Sine, Saw", for the message listing the allowed
    // choices.
    for (const DisplayText& t : p.displayTexts)
        list += (list.empty() ? "" : ", ") + std::string(t.text);
    return list;
}
} // namespace

bool ApplyProgram(Tarvo& synth, const ProgramText& program, const std::string& fileName,
                  std::vector<std::string>& errors) {
    // Success is judged by whether this call added messages, so errors already in the vector from
    // earlier programs do not count against this one.
    const size_t errorsBefore = errors.size();
    // Reset first so a parameter the program leaves out takes its default, not the value left
    // behind by the previous program.
    for (int i = 0; i < PluginCore::kNumParams; ++i)
        synth.ParamAt(i)->value = synth.ParamAt(i)->defaultValue;

    for (const Assignment& a : program.assignments) {
        auto fail = [&](const std::string& what) {
            errors.push_back(fileName + ":" + std::to_string(a.line) + ": " + what);
        };
        const int index = FindParameter(synth, a.parameter);
        if (index < 0) {
            fail("unknown parameter \"" + a.parameter + "\"");
            continue;
        }
        Parameter& p = *synth.ParamAt(index);
        double v = 0.0;
        // Enumerations are named by display text; the index of the matching text becomes the
        // value, and the range check below still applies to it.
        if (p.type == kParamEnumeration) {
            int32_t choice = 0;
            if (!p.FindDisplayText(a.value.c_str(), choice)) {
                fail("\"" + a.parameter + "\" has no value \"" + a.value +
                     "\" (one of: " + TextChoices(p) + ")");
                continue;
            }
            v = choice;
        } else if (!ParseNumber(a.value, v)) {
            fail("\"" + a.parameter + "\" takes a number, not \"" + a.value + "\"");
            continue;
        } else if (p.type == kParamInteger && v != std::trunc(v)) {
            fail("\"" + a.parameter + "\" takes a whole number, not " + a.value);
            continue;
        }
        // Out-of-range values are reported, not limited, so SetClamped only receives values
        // already within min .. max.
        if (v < p.min || v > p.max) {
            fail("\"" + a.parameter + "\" = " + a.value + " is outside " + NumberText(p.min) +
                 " .. " + NumberText(p.max));
            continue;
        }
        p.SetClamped(v);
    }
    return errors.size() == errorsBefore;
}

bool BuildBankImage(Tarvo& synth, const std::vector<ProgramText>& programs,
                    const std::string& fileName, std::vector<uint8_t>& image,
                    std::vector<std::string>& errors) {
    // Every program is checked, so one run names every fault.
    bool ok = true;
    for (const ProgramText& program : programs)
        ok = ApplyProgram(synth, program, fileName, errors) && ok;
    // The count is checked only after every program has been applied, so a wrong count and faults
    // inside programs are reported in the same run.
    if (programs.size() != static_cast<size_t>(PluginCore::kNumPrograms)) {
        errors.push_back(fileName + ": " + std::to_string(programs.size()) +
                         " programs; a bank holds exactly " +
                         std::to_string(PluginCore::kNumPrograms));
        return false;
    }
    if (!ok)
        return false;
    // The header below records program 0 as current, so the image is refused when the instrument
    // starts on another program.
    if (synth.CurrentProgram() != 0) {
        errors.push_back(fileName + ": the instrument did not start with program 0 current");
        return false;
    }
    // The names first: every state record carries the name of the program current when it was
    // written, and that is program 0 for a bank saved right after loading.
    for (int i = 0; i < PluginCore::kNumPrograms; ++i) {
        ProgramSlot& slot = *synth.ProgramAt(i);
        slot.defined = true;
        slot.SetName(programs[i].name);
    }
    for (int i = 0; i < PluginCore::kNumPrograms; ++i) {
        // The programs already passed checking above, so this pass adds no messages; it leaves the
        // parameters holding program i for WriteState to record.
        ApplyProgram(synth, programs[i], fileName, errors);
        ProgramSlot& slot = *synth.ProgramAt(i);
        // Cleared before writing so the slot's record holds only this program's state.
        slot.state.Clear();
        if (!synth.WriteState(slot.state))
            return false;
    }

    StateChunk chunk;
    // The chunk header goes first, then every preset; the resulting size n is written both into
    // the total and as the chunk length field just before the data.
    WriteChunkHeader(chunk);
    if (!synth.SerializePresets(chunk))
        return false;
    const auto n = static_cast<size_t>(chunk.Size());
    FileImageWriter file;
    file.PutTag("CcnK");
    file.PutInt32(static_cast<int32_t>(bankfile::kHeaderBytes + n)); // the whole file
    file.PutTag("FBCh");
    file.PutInt32(bankfile::kFormatVersion);
    file.PutInt32(synth.UniqueId());
    file.PutInt32(kSavedByVersion);
    file.PutInt32(PluginCore::kNumPrograms);
    file.PutInt32(0); // current program
    file.PutZeros(bankfile::kReservedBytes);
    file.PutInt32(static_cast<int32_t>(n));
    file.PutBytes(chunk.Data(), n);

    // The image length depends on the names, since every state record repeats the first program's
    // name, so any change in name length changes the file size; the message gives the total name
    // length to help trace it.
    if (file.Bytes().size() != kBankFileBytes) {
        size_t nameChars = 0;
        for (const ProgramText& p : programs)
            nameChars += p.name.size();
        errors.push_back(fileName + ": the bank would be " + std::to_string(file.Bytes().size()) +
                         " bytes, not " + std::to_string(kBankFileBytes) + " (the names have " +
                         std::to_string(nameChars) +
                         " characters together, and every state record repeats the first name)");
        return false;
    }
    // image is assigned only on success, so on any failure the caller's vector keeps its earlier
    // contents.
    image = file.Bytes();
    return true;
}

} // namespace tarvo::bankgen
