#pragma once
// The text lists of the enumeration parameters (a text's position is the parameter's value) and
// the texts of the tempo-synchronised LFO divisions. Constant data, safe from any thread.

namespace tarvo {

// A fixed list of texts; `count` is also the number of values of an enumeration using it.
struct TextList {
    const char* const* texts;
    int count;

    // Out-of-range values give "" so callers indexing with a host value stay safe.
    const char* At(int value) const { return value >= 0 && value < count ? texts[value] : ""; }
};

extern const TextList kOffOnTexts;      // "Off", "On"
extern const TextList kOscWaveTexts;    // five oscillator waveforms
extern const TextList kSyncModeTexts;   // oscillator 2 synchronisation
extern const TextList kFilterModeTexts; // seven filter modes
extern const TextList kLfoWaveTexts;    // six LFO waveforms
extern const TextList kEnvTriggerTexts; // "Multi", "Single"
// Short source texts, shown as the parameter display of all 25 modulation-source parameters.
extern const TextList kModSourceTexts;
// Long source names, in the same value order, for the editor's source selector.
extern const TextList kModSourceNames;

static constexpr int kNumModSources = 19;

// Divisions an LFO can lock to while synchronised to the host tempo, slowest first.
static constexpr int kNumSyncDivisions = 20;
// Same order as the cycle lengths of the tempo clock (engine/TempoClock.h).
extern const TextList kSyncDivisionTexts;

} // namespace tarvo
