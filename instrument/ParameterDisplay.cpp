#include "instrument/ParameterDisplay.h"

#include "core/PluginCore.h"
#include "engine/NoteFrequencyTable.h"
#include "instrument/ParameterIndex.h"
#include "instrument/ParameterTexts.h"
#include "instrument/VoiceLayout.h"

#include <cmath>
#include <cstdio>

namespace tarvo {

namespace {

// The display scales by one more than the engine does, so x = 0.5 lands on an odd index.
static constexpr double kCutoffDisplayScale = 17281.0;

// C's truncation toward zero, limited to lo..hi; NaN gives lo.
int TruncateLimited(double x, int lo, int hi) {
    if (!(x > lo))
        return lo;
    if (x >= hi)
        return hi;
    return static_cast<int>(x);
}

std::string Printf(const char* format, auto... args) {
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

} // namespace

std::string FormatPolyphony(double x) {
    return Printf("%i", kPolyphonyTable[TruncateLimited(x, 0, kNumVoiceSettings - 1)]);
}

std::string FormatUnison(double x) {
    const UnisonRow& row = kUnisonTable[TruncateLimited(x, 0, kNumVoiceSettings - 1)];
    return Printf("Unison: %i --- Voices: %i", row.unisonVoices, row.polyphony);
}

std::string FormatDecibels(double x) {
    if (x <= 0)
        return "-oo";
    return Printf("%.1f", 20.0 * std::log10(x));
}

std::string FormatCutoff(double x) {
    const double i = std::floor(x * kCutoffDisplayScale + 0.5);
    const int index = TruncateLimited(i, 0, kMaxPitchIndex + 1);
    return Printf("%d", static_cast<int>(FrequencyForPitchIndex(index)));
}

std::string FormatPan(double x) {
    if (x == 0.5)
        return "Center";
    if (x < 0.5)
        return Printf("%.2f L", 1.0 - 2.0 * x);
    return Printf("%.2f R", 2.0 * x - 1.0);
}

std::string FormatSyncDivision(double x) {
    // The knob position of the LFO frequency (shape 4 over 0..100 Hz), so a synced LFO keeps its
    // knob and the divisions spread evenly over the travel.
    const double position = std::pow(x / 100.0, 1.0 / 4.0);
    const double nearest = std::round((kNumSyncDivisions - 1) * position);
    return kSyncDivisionTexts.At(TruncateLimited(nearest, 0, kNumSyncDivisions - 1));
}

int UpdateDisplayDependencies(PluginCore& core, int index) {
    const Parameter* changed = core.ParamAt(index);
    if (!changed)
        return -1;
    const bool on = changed->value >= 0.5;
    int dependent = -1;
    DisplayFunction display = nullptr;
    switch (index) {
    case kUnison:
        dependent = kVoices;
        display = on ? FormatUnison : FormatPolyphony;
        break;
    case kLfo1Sync:
    case kLfo2Sync:
    case kLfo3Sync:
        // Each LFO's frequency sits two places after its sync switch.
        dependent = index + (kLfo1Frequency - kLfo1Sync);
        display = on ? FormatSyncDivision : nullptr;
        break;
    default:
        return -1;
    }
    core.ParamAt(dependent)->displayFunction = display;
    return dependent;
}

} // namespace tarvo
