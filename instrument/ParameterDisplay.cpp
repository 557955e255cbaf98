#include "instrument/ParameterDisplay.h"

#include "core/PluginCore.h"
#include "instrument/ParameterIndex.h"
#include "instrument/ParameterTexts.h"
#include "instrument/VoiceLayout.h"

#include <cmath>
#include <cstdio>

namespace tarvo {

namespace {

// Cutoff positions span PitchIndex 0..17280, 1/128 semitone per step.
static constexpr int kMaxPitchIndex = 17280;
// The display scales by one more than the engine does, so x = 0.5 lands on an odd index.
static constexpr double kCutoffDisplayScale = 17281.0;

// Frequencies of MIDI notes 0..135 in Hz, to the nearest 0.001 (notes 124..127 to 0.01).
constexpr double kNoteFrequency[136] = {
    8.176,    8.662,    9.177,    9.723,    10.301,   10.913,    11.562,    12.25,     12.978,
    13.75,    14.568,   15.434,   16.352,   17.324,   18.354,    19.445,    20.602,    21.827,
    23.125,   24.5,     25.957,   27.5,     29.135,   30.868,    32.703,    34.648,    36.708,
    38.891,   41.203,   43.654,   46.249,   48.999,   51.913,    55.0,      58.27,     61.735,
    65.406,   69.296,   73.416,   77.782,   82.407,   87.307,    92.499,    97.999,    103.826,
    110.0,    116.541,  123.471,  130.813,  138.591,  146.832,   155.563,   164.814,   174.614,
    184.997,  195.998,  207.652,  220.0,    233.082,  246.942,   261.626,   277.183,   293.665,
    311.127,  329.628,  349.228,  369.994,  391.995,  415.305,   440.0,     466.164,   493.883,
    523.251,  554.365,  587.33,   622.254,  659.255,  698.456,   739.989,   783.991,   830.609,
    880.0,    932.328,  987.767,  1046.502, 1108.731, 1174.659,  1244.508,  1318.51,   1396.913,
    1479.978, 1567.982, 1661.219, 1760.0,   1864.655, 1975.533,  2093.005,  2217.461,  2349.318,
    2489.016, 2637.02,  2793.826, 2959.955, 3135.963, 3322.438,  3520.0,    3729.31,   3951.066,
    4186.009, 4434.922, 4698.636, 4978.032, 5274.041, 5587.652,  5919.911,  6271.927,  6644.875,
    7040.0,   7458.62,  7902.133, 8372.018, 8869.844, 9397.273,  9956.063,  10548.08,  11175.3,
    11839.82, 12543.85, 13289.75, 14080.0,  14917.24, 15804.266, 16744.036, 17739.688, 18794.545,
    19912.127};

// The engine's pitch-to-frequency interpolation for the non-negative indices a cutoff reaches.
double FrequencyForPitchIndex(int i) {
    if (i <= 0)
        return kNoteFrequency[0];
    if (i > kMaxPitchIndex - 1)
        return kNoteFrequency[135];
    const int s = i >> 7;
    const int f = i & 127;
    return kNoteFrequency[s] + (kNoteFrequency[s + 1] - kNoteFrequency[s]) * f * 0.0078125;
}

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
