#pragma once
// Filter coefficients per cutoff PitchIndex (0..17280) for one sample rate. The one-pole sections
// are bilinear-transform designs without pre-warping, so everything a filter needs for a cutoff
// follows from T = 2 pi f / rate. The divisions are done here, once per rate, instead of in the
// audio path whenever a modulated cutoff crosses to another index; one entry is one cache line.
//
// One set exists per sample rate in use and is shared by every filter running at that rate (see
// RateTableCache), so instances at different rates never disturb each other. Sets are built and
// released only from `ForRate` and the last owner's release, outside the audio path.

#include "engine/NoteFrequencyTable.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tarvo {

class FilterTables {
public:
    static constexpr int kEntries = kMaxPitchIndex + 1;

    // Everything one cutoff index gives the filter modes, derived from T = omega[i] and the
    // resonance scale K: pole r = (T - 2)/(T + 2), low-pass gain G = T/(T + 2), high-pass gain
    // H = 2/(T + 2), and the gain W of the input through the four sections of each mode.
    struct alignas(64) Entry {
        double r;
        double lowGain;      // G
        double highGain;     // H
        double resoScale;    // K: 4.1 below 500 Hz, 4.005 above 2000 Hz, linear between
        double chainLow;     // G^4
        double chainHigh;    // H^4
        double chainBand;    // (G*H)^2
        double chainAllpass; // r^4
    };

    // The set for this rate, built on first use. Call outside the audio path (it may allocate,
    // build and take the cache's lock); hold the result for as long as the filter runs at that
    // rate. Rates that are not positive and finite are treated as 44100 Hz.
    static std::shared_ptr<const FilterTables> ForRate(double sampleRate);

    // Builds the set (BuildFilterTables); prefer ForRate, which shares sets between instances.
    explicit FilterTables(double sampleRate);

    double SampleRate() const { return sampleRate_; }

    // Cutoff indices outside 0..17280 read the nearest end.
    const Entry& At(PitchIndex index) const {
        const PitchIndex j = index < 0 ? 0 : (index >= kEntries ? kEntries - 1 : index);
        return entries_[static_cast<size_t>(j)];
    }

    // The normalised angular frequency and resonance scale the entries derive from.
    static double Omega(PitchIndex index, double sampleRate);
    static double ResoScale(PitchIndex index);

private:
    double sampleRate_;
    std::vector<Entry> entries_;
};

} // namespace tarvo
