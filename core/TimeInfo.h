#pragma once
#include <cstdint>

namespace tarvo {

// Snapshot of the host transport. The owner presets the defaults; only fields the host marks
// valid overwrite them.
struct TimeInfo {
    double tempo = 120.0;           // beats per minute
    double samplePosition = -1.0;
    double quarterPosition = -1.0;  // in quarter notes
    double barStart = -1.0;         // quarter-note position of the last bar start
    double cycleStart = -1.0;
    double cycleEnd = -1.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool playing = false;
    bool cycleActive = false;
};

} // namespace tarvo
