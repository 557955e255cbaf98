/*
 * Holds the texts of the enumeration parameters and of the LFO sync divisions as static string
 * arrays, and exposes each array as a TextList whose count comes from the array's length at
 * compile time. The lists are constant-initialised, so they can be used before any dynamic
 * initialisation runs.
 */
#include "instrument/ParameterTexts.h"

#include <iterator>

namespace tarvo {

namespace {
constexpr const char* kOffOn[] = {"Off", "On"};
constexpr const char* kOscWave[] = {"Sawtooth", "Pulse", "SawPulse", "Sine", "Triangle"};
constexpr const char* kSyncMode[] = {"Off", "Soft", "Hard"};
constexpr const char* kFilterMode[] = {"Off",      "Bypass",  "Lowpass", "Highpass",
                                       "Bandpass", "Allpass", "Phaser"};
constexpr const char* kLfoWave[] = {"Sine", "Square", "Saw Dn", "Saw Up", "S/H", "3-Step"};
constexpr const char* kEnvTrigger[] = {"Multi", "Single"};

// Indexed by the modulation-source value; kModSourceLong must keep exactly the same order, because
// both lists describe the same values.
constexpr const char* kModSourceShort[] = {
    "Off",   "On",    "LFO1+", "LFO2+", "LFO3+", "Env1", "Env2",  "Env3", "Velo", "Note+",
    "PBnd+", "Wheel", "LFO1",  "LFO2",  "LFO3",  "Note", "PBend", "C-AT", "P-AT"};

// "Note  (positive)" has two blanks: that is the text users have always seen in the selector.
constexpr const char* kModSourceLong[] = {"Off",
                                          "On",
                                          "LFO1 (positive)",
                                          "LFO2 (positive)",
                                          "LFO3 (positive)",
                                          "Envelope 1",
                                          "Envelope 2",
                                          "Envelope 3",
                                          "Velocity",
                                          "Note  (positive)",
                                          "Pitch Bend (positive)",
                                          "Mod.Wheel",
                                          "LFO1",
                                          "LFO2",
                                          "LFO3",
                                          "Note",
                                          "PBend",
                                          "Channel Aftertouch",
                                          "Poly Aftertouch"};

// Slowest first. The position must match the cycle-length order of the tempo clock, so inserting
// an entry shifts every later division.
constexpr const char* kSyncDivision[] = {"8/1",  "4/1.",  "4/1",  "2/1.", "2/1",   "1/1.", "1/1",
                                         "1/2.", "1/2",   "1/4.", "1/2T", "1/4",   "1/8.", "1/4T",
                                         "1/8",  "1/16.", "1/8T", "1/16", "1/32.", "1/32"};

// A source or division added to one list but not the other, or not counted in the header's
// constants, stops the build here.
static_assert(std::size(kModSourceShort) == kNumModSources);
static_assert(std::size(kModSourceLong) == kNumModSources);
static_assert(std::size(kSyncDivision) == kNumSyncDivisions);

// N is deduced from the array reference, so a list's count can never disagree with its array;
// kOscWave, for example, gives count 5.
template <size_t N> constexpr TextList ListOf(const char* const (&texts)[N]) {
    return {texts, static_cast<int>(N)};
}
} // namespace

// constinit makes the compiler reject any of these that would need a run-time initialiser, so
// other static objects can read them during start-up.
constinit const TextList kOffOnTexts = ListOf(kOffOn);
constinit const TextList kOscWaveTexts = ListOf(kOscWave);
constinit const TextList kSyncModeTexts = ListOf(kSyncMode);
constinit const TextList kFilterModeTexts = ListOf(kFilterMode);
constinit const TextList kLfoWaveTexts = ListOf(kLfoWave);
constinit const TextList kEnvTriggerTexts = ListOf(kEnvTrigger);
constinit const TextList kModSourceTexts = ListOf(kModSourceShort);
constinit const TextList kModSourceNames = ListOf(kModSourceLong);
constinit const TextList kSyncDivisionTexts = ListOf(kSyncDivision);

} // namespace tarvo
