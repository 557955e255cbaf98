#include "instrument/VoiceLayout.h"

#include <cmath>

namespace tarvo {

// Fine steps where a player counts single notes, coarser ones where only headroom matters.
constinit const int32_t kPolyphonyTable[kNumVoiceSettings] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
    18, 20, 22, 24, 26, 28, 30, 32, 36, 40, 44, 48, 52, 56, 60, 64};

// Each unison width offers polyphony doubling from 1 up to what still fits in 64 voices.
constinit const UnisonRow kUnisonTable[kNumVoiceSettings] = {
    {2, 1}, {2, 2}, {2, 4}, {2, 8}, {2, 16}, {2, 24}, {2, 32}, // 0..6
    {3, 1}, {3, 2}, {3, 4}, {3, 8}, {3, 16}, {3, 21},          // 7..12
    {4, 1}, {4, 2}, {4, 4}, {4, 8}, {4, 16},                   // 13..17
    {5, 1}, {5, 2}, {5, 4}, {5, 8}, {5, 12},                   // 18..22
    {6, 1}, {6, 2}, {6, 4}, {6, 8}, {6, 10},                   // 23..27
    {8, 1}, {8, 2}, {8, 4}, {8, 8},                            // 28..31
};

VoiceLayout LayoutForSetting(int voiceSetting, bool unisonOn) {
    const int n = voiceSetting < 0
                      ? 0
                      : (voiceSetting >= kNumVoiceSettings ? kNumVoiceSettings - 1 : voiceSetting);
    VoiceLayout layout;
    if (unisonOn) {
        layout.unisonVoices = kUnisonTable[n].unisonVoices;
        layout.polyphony = kUnisonTable[n].polyphony;
        // Equal power: U detuned copies sum to roughly the loudness of one voice.
        layout.unisonGain = 1.0 / std::sqrt(static_cast<double>(layout.unisonVoices));
    } else {
        layout.unisonVoices = 1;
        layout.polyphony = kPolyphonyTable[n];
        layout.unisonGain = 1.0;
    }
    return layout;
}

} // namespace tarvo
