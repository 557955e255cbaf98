#pragma once
// Phase increment per sample for every PitchIndex 0..17280 at one sample rate, in 28-bit phase
// units (2^28 = one cycle). Built once per rate in use and shared (see RateTableCache); read by
// the oscillators at control rate.

#include "engine/NoteFrequencyTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tarvo {

class PhaseIncrementTable {
public:
    static constexpr int kEntries = kMaxPitchIndex + 1;
    static constexpr double kCycle = 268435456.0; // 2^28

    // The shared table for this rate, built on first use. Outside the audio path only; hold the
    // result while running at that rate. Rates that are not positive and finite mean 44100 Hz.
    static std::shared_ptr<const PhaseIncrementTable> ForRate(double sampleRate);

    // Builds a table: entry i = truncate(FrequencyForPitchIndex(i) * 2^28 / sampleRate).
    explicit PhaseIncrementTable(double sampleRate);

    double SampleRate() const { return sampleRate_; }

    // Indices below 0 read entry 0, indices above 17280 read entry 17280.
    int32_t At(PitchIndex index) const {
        const PitchIndex i = index < 0 ? 0 : (index > kMaxPitchIndex ? kMaxPitchIndex : index);
        return entries_[static_cast<std::size_t>(i)];
    }

private:
    double sampleRate_;
    std::array<int32_t, kEntries> entries_;
};

} // namespace tarvo
