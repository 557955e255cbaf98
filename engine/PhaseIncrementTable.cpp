#include "engine/PhaseIncrementTable.h"

#include "engine/RateTableCache.h"

#include <limits>

namespace tarvo {

std::shared_ptr<const PhaseIncrementTable> PhaseIncrementTable::ForRate(double sampleRate) {
    return RateTableCache<PhaseIncrementTable>::Get(sampleRate);
}

PhaseIncrementTable::PhaseIncrementTable(double sampleRate) : sampleRate_(sampleRate) {
    // At ordinary rates every entry fits easily; only absurdly low rates would overflow the
    // truncation, and a negative or non-number entry would run the phases out of their tables.
    // Such entries saturate instead, leaving every representable result untouched.
    constexpr double kLargest = std::numeric_limits<int32_t>::max();
    for (int i = 0; i < kEntries; ++i) {
        const double increment = FrequencyForPitchIndex(i) * kCycle / sampleRate;
        entries_[static_cast<size_t>(i)] =
            increment >= kLargest ? std::numeric_limits<int32_t>::max()
                                  : (increment > 0.0 ? static_cast<int32_t>(increment) : 0);
    }
}

} // namespace tarvo
