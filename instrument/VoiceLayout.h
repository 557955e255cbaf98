#pragma once
// How the "Voices" setting (0..31) and the "Unison" switch arrange the 64 voice objects: U unison
// layers of P_v voices each, layer u using voice slots u * P_v .. u * P_v + P_v - 1. Constant
// data and pure functions, safe from any thread.

#include <cstdint>

namespace tarvo {

static constexpr int kNumVoiceSettings = 32;
static constexpr int kNumVoiceObjects = 64;

struct UnisonRow {
    int32_t unisonVoices; // U: voices started per note, 2..8
    int32_t polyphony;    // P_v: notes that can sound at once
};

// Polyphony per setting while unison is off (U = 1).
extern const int32_t kPolyphonyTable[kNumVoiceSettings];
// Unison voices and polyphony per setting while unison is on.
extern const UnisonRow kUnisonTable[kNumVoiceSettings];

struct VoiceLayout {
    int32_t unisonVoices = 1; // U
    int32_t polyphony = 1;    // P_v
    double unisonGain = 1.0;  // 1 / sqrt(U) with unison on, else 1

    int32_t ActiveVoices() const { return unisonVoices * polyphony; }
};

// The layout for a "Voices" setting; settings outside 0..31 are limited to that range.
VoiceLayout LayoutForSetting(int voiceSetting, bool unisonOn);

} // namespace tarvo
