/*
 * Describes every parameter of the instrument in one constant table, kRows, whose row i becomes
 * parameter i, and DefineParameters walks that table once to define each Parameter by its kind.
 * The small row builders (Integer, Choice, Number and the amount, level and source shorthands)
 * fill the fields each kind needs, so every row is one short call. The table is sized by
 * kParameterCount and the static_assert ties that count to the core's, so an extra row will not
 * compile.
 */
#include "instrument/ParameterDisplay.h"
#include "instrument/ParameterIndex.h"
#include "instrument/ParameterTexts.h"
#include "instrument/Tarvo.h"

namespace tarvo {

// ParamAt(i) is reached for every i below kParameterCount, so the row table and the core's
// parameter list must have the same length.
static_assert(kParameterCount == PluginCore::kNumParams);

namespace {

// Selects which Define call a row goes through in DefineParameters.
enum class Kind { Integer, Enumeration, Continuous };

// One row per parameter, in index order. Enumerations take min, max and step from their list.
struct ParameterRow {
    const char* name;
    Kind kind;
    // Used by Integer and continuous rows only; Choice rows store 0 here because DefineEnumeration
    // takes its range from the list's count.
    double min;
    double max;
    double defaultValue;
    // Only continuous rows use this; Integer and Choice rows store 1 and DefineParameters does not
    // pass it on.
    double step;
    // Knob curve handed to DefineNumber; 1 in every row except the portamento, LFO frequency and
    // cutoff rows.
    double shape;
    const TextList* texts;   // enumerations only
    DisplayFunction display; // initial display; the others are swapped in on change
};

// Only the "Voices" row passes a display here; the other integer rows keep a null display.
constexpr ParameterRow Integer(const char* name, double min, double max, double def,
                               DisplayFunction display = nullptr) {
    return {name, Kind::Integer, min, max, def, 1, 1, nullptr, display};
}

// The default is an index into the list, e.g. Choice("Mode 2", kFilterModeTexts,
// kFilterModeLowpass) starts at entry 2; it is kept as a double and cast back to int in
// DefineParameters.
constexpr ParameterRow Choice(const char* name, const TextList& texts, int def) {
    return {name, Kind::Enumeration, 0, 0, static_cast<double>(def), 1, 1, &texts, nullptr};
}

// Without the optional arguments the curve is linear (shape 1) and there is no display function.
constexpr ParameterRow Number(const char* name, double min, double max, double def, double step,
                              double shape = 1, DisplayFunction display = nullptr) {
    return {name, Kind::Continuous, min, max, def, step, shape, nullptr, display};
}

// Modulation amounts in source units: pitch and cutoff amounts up to +-5 (about five octaves),
// amplitude, pan and LFO amounts up to +-1.
constexpr ParameterRow PitchAmount(const char* name) {
    // A step of 0.01 over -5..5 gives 1000 steps, with 0 (no modulation) as the default.
    return Number(name, -5, 5, 0, 0.01);
}
constexpr ParameterRow UnitAmount(const char* name) {
    return Number(name, -1, 1, 0, 0.01);
}
// Level rows span 0..1 in steps of 0.01, each with its own default, e.g. 0.5 for the oscillator
// inputs of both filters.
constexpr ParameterRow Level(const char* name, double def) {
    return Number(name, 0, 1, def, 0.01);
}
// The default is an index into kModSourceTexts, named by the kSrc constants below.
constexpr ParameterRow Source(const char* name, int def) {
    return Choice(name, kModSourceTexts, def);
}

// Source values used as defaults below.
static constexpr int kSrcOff = 0;
// These indexes must stay in step with the order of kModSourceTexts, or the defaults below point
// at other sources.
static constexpr int kSrcLfo2Positive = 3;
static constexpr int kSrcLfo3Positive = 4;
static constexpr int kSrcEnv2 = 6;
static constexpr int kSrcEnv3 = 7;
static constexpr int kSrcVelocity = 8;
static constexpr int kSrcWheel = 11;
static constexpr int kSrcLfo1 = 12;
static constexpr int kSrcLfo2 = 13;
static constexpr int kSrcLfo3 = 14;
static constexpr int kSrcNote = 15;

// Indexes into kFilterModeTexts, with the same rule about order.
static constexpr int kFilterModeOff = 0;
static constexpr int kFilterModeLowpass = 2;

// Portamento and LFO frequency use a quartic knob curve for fine control at the slow end; the
// cutoff's square-root curve spends more of the knob's travel on the upper octaves.
static constexpr double kTimeShape = 4;
static constexpr double kCutoffShape = 0.5;

// Row order is the parameter index, so inserting or moving a row renumbers every later parameter.
// "Voices" spans 0..31 to match the 32 voice settings of LayoutForSetting; its default 0 means
// polyphony 1 with unison off.
constexpr ParameterRow kRows[kParameterCount] = {
    Integer("Voices", 0, 31, 0, FormatPolyphony),
    Choice("Free Run", kOffOnTexts, 1),
    Number("Portamnt", 0, 5, 0, 0.01, kTimeShape),
    Integer("PB Range", -24, 24, 2),
    Number("Volume", 0, 2, 1, 0.01, 1, FormatDecibels),
    Choice("SoftClip", kOffOnTexts, 0),

    Choice("Wave 1", kOscWaveTexts, 0),
    Level("Shape 1", 0),
    UnitAmount("ShpMod 1"),
    Source("ShpSrc 1", kSrcLfo2Positive),
    Integer("Pitch 1", -24, 24, 0),
    Integer("Tune 1", -64, 64, 0),
    PitchAmount("FM1Amt 1"),
    Source("FM1Src 1", kSrcLfo1),
    PitchAmount("FM2Amt 1"),
    Source("FM2Src 1", kSrcEnv2),

    Choice("Wave 2", kOscWaveTexts, 0),
    Level("Shape 2", 0),
    UnitAmount("ShpMod 2"),
    Source("ShpSrc 2", kSrcLfo2Positive),
    Integer("Pitch 2", -24, 24, 0),
    Integer("Tune 2", -64, 64, 0),
    Choice("Sync 2", kSyncModeTexts, 0),
    PitchAmount("FM1Amt 2"),
    Source("FM1Src 2", kSrcLfo1),
    PitchAmount("FM2Amt 2"),
    Source("FM2Src 2", kSrcEnv2),

    Level("Osc1 In1", 0.5),
    Level("Osc2 In1", 0.5),
    Level("Ring In1", 0),
    Level("NoiseIn1", 0),

    Choice("Mode 1", kFilterModeTexts, kFilterModeOff),
    Number("CutFrq 1", 0, 1, 1, 0.001, kCutoffShape, FormatCutoff),
    Level("Reso 1", 0),
    PitchAmount("CF1Amt 1"),
    Source("CF1Src 1", kSrcEnv3),
    PitchAmount("CF2Amt 1"),
    Source("CF2Src 1", kSrcLfo3),
    PitchAmount("CF3Amt 1"),
    Source("CF3Src 1", kSrcNote),

    Level("Osc1 In2", 0.5),
    Level("Osc2 In2", 0.5),
    Level("Ring In2", 0),
    Level("NoiseIn2", 0),
    Level("Flt1 In2", 0),

    Choice("Mode 2", kFilterModeTexts, kFilterModeLowpass),
    Number("CutFrq 2", 0, 1, 1, 0.001, kCutoffShape, FormatCutoff),
    Level("Reso 2", 0),
    PitchAmount("CF1Amt 2"),
    Source("CF1Src 2", kSrcEnv3),
    PitchAmount("CF2Amt 2"),
    Source("CF2Src 2", kSrcLfo3),
    PitchAmount("CF3Amt 2"),
    Source("CF3Src 2", kSrcNote),

    // Filter 1's path starts silent so the default program is filter 2 alone.
    Number("Amp Flt1", 0, 2, 0, 0.01, 1, FormatDecibels),
    UnitAmount("AM1Amt 1"),
    Source("AM1Src 1", kSrcLfo3Positive),
    UnitAmount("AM2Amt 1"),
    Source("AM2Src 1", kSrcVelocity),
    Number("Pan Flt1", 0, 1, 0.5, 0.01, 1, FormatPan),
    UnitAmount("PanAmt 1"),
    Source("PanSrc 1", kSrcLfo2),

    Number("Amp Flt2", 0, 2, 1, 0.01, 1, FormatDecibels),
    UnitAmount("AM1Amt 2"),
    Source("AM1Src 2", kSrcLfo3Positive),
    UnitAmount("AM2Amt 2"),
    Source("AM2Src 2", kSrcVelocity),
    Number("Pan Flt2", 0, 1, 0.5, 0.01, 1, FormatPan),
    UnitAmount("PanAmt 2"),
    Source("PanSrc 2", kSrcLfo2),

    // LFO frequencies show numbers until their sync switch attaches the division display.
    Choice("LFOWav 1", kLfoWaveTexts, 0),
    Choice("LFOSyn 1", kOffOnTexts, 0),
    Choice("LFORtg 1", kOffOnTexts, 0),
    Number("LFOFrq 1", 0, 100, 5.5, 0.001, kTimeShape),
    UnitAmount("LFOMod 1"),
    Source("LFOSrc 1", kSrcWheel),

    Choice("LFOWav 2", kLfoWaveTexts, 0),
    Choice("LFOSyn 2", kOffOnTexts, 0),
    Choice("LFORtg 2", kOffOnTexts, 0),
    Number("LFOFrq 2", 0, 100, 1, 0.001, kTimeShape),
    UnitAmount("LFOMod 2"),
    Source("LFOSrc 2", kSrcOff),

    Choice("LFOWav 3", kLfoWaveTexts, 0),
    Choice("LFOSyn 3", kOffOnTexts, 0),
    Choice("LFORtg 3", kOffOnTexts, 0),
    Number("LFOFrq 3", 0, 100, 0.1, 0.001, kTimeShape),
    UnitAmount("LFOMod 3"),
    Source("LFOSrc 3", kSrcOff),

    Level("Env 1 A", 0),
    Level("Env 1 D", 0),
    Level("Env 1 S", 1),
    Level("Env 1 R", 0),
    Level("Env 2 A", 0),
    Level("Env 2 D", 0),
    Level("Env 2 S", 0),
    Level("Env 2 R", 0),
    Level("Env 3 A", 0),
    Level("Env 3 D", 0),
    Level("Env 3 S", 0),
    Level("Env 3 R", 0),

    Choice("Unison", kOffOnTexts, 0),
    Choice("Env1 Trg", kEnvTriggerTexts, 0),
    Choice("Env2 Trg", kEnvTriggerTexts, 0),
    Choice("Env3 Trg", kEnvTriggerTexts, 0),
};

} // namespace

// Constructor only, before any bank is loaded; the records are fresh (type 0).
void Tarvo::DefineParameters() {
    // Each index gets exactly one Define call, chosen by the row's kind, and then the row's
    // display function.
    for (int i = 0; i < kParameterCount; ++i) {
        const ParameterRow& row = kRows[i];
        Parameter& p = *ParamAt(i);
        switch (row.kind) {
        case Kind::Integer:
            p.DefineInteger(row.name, row.defaultValue, row.min, row.max);
            break;
        case Kind::Enumeration:
            // The list supplies the count and the texts; the row's min, max and step play no part
            // for enumerations.
            p.DefineEnumeration(row.name, static_cast<int>(row.defaultValue), row.texts->count,
                                row.texts->texts);
            break;
        case Kind::Continuous:
            p.DefineNumber(row.name, row.defaultValue, row.min, row.max, row.step, row.shape);
            break;
        }
        // Null for every row built without a display, which includes every Choice row.
        p.displayFunction = row.display;
    }
}

} // namespace tarvo
