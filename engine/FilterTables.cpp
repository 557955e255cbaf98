/*
 * Builds one sample rate's coefficient set: each cutoff index's frequency becomes T = 2 pi f /
 * rate, and the one-pole pole and gains, the resonance scale and the fourth-power chain gains all
 * follow from T; ForRate hands construction to the shared per-rate cache.
 */
#include "engine/FilterTables.h"

#include "engine/NoteFrequencyTable.h"
#include "engine/RateTableCache.h"

namespace tarvo {

double FilterTables::Omega(PitchIndex index, double sampleRate) {
    return FrequencyForPitchIndex(index) * 6.283185307179586 / sampleRate;
}

double FilterTables::ResoScale(PitchIndex index) {
    const double f = FrequencyForPitchIndex(index);
    if (f < 500.0) {
        return 4.1;
    }
    if (f > 2000.0) {
        return 4.005;
    }
    // Linear from 4.1 at 500 Hz down to 4.005 at 2000 Hz; at 1250 Hz this gives 4.1 - 750 * 0.095
    // / 1500 = 4.0525.
    return 4.1 - (f - 500.0) * 0.09499999999999975 / 1500.0; // 4.1 - 4.005 as doubles subtract
}

FilterTables::FilterTables(double sampleRate)
    : sampleRate_(RateTableCache<FilterTables>::UsableRate(sampleRate)), entries_(kEntries) {
    for (PitchIndex i = 0; i < kEntries; ++i) {
        // Uses the rate already passed through UsableRate, not the raw argument.
        const double t = Omega(i, sampleRate_);
        Entry& e = entries_[static_cast<size_t>(i)];
        e.r = (t - 2.0) / (t + 2.0);
        e.lowGain = t / (t + 2.0);
        e.highGain = 2.0 / (t + 2.0);
        e.resoScale = ResoScale(i);
        const double g = e.lowGain, h = e.highGain, r = e.r, gh = g * h;
        e.chainLow = g * g * g * g;
        e.chainHigh = h * h * h * h;
        e.chainBand = gh * gh;
        e.chainAllpass = r * r * r * r;
    }
}

std::shared_ptr<const FilterTables> FilterTables::ForRate(double sampleRate) {
    return RateTableCache<FilterTables>::Get(sampleRate);
}

} // namespace tarvo
