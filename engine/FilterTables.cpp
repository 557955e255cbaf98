#include "engine/FilterTables.h"

#include "engine/NoteFrequencyTable.h"

#include <cmath>
#include <mutex>
#include <utility>

namespace tarvo {

namespace {

double UsableRate(double sampleRate) {
    return std::isfinite(sampleRate) && sampleRate > 0.0 ? sampleRate : 44100.0;
}

// Rates in use and their tables. Entries only point at the sets; the filters own them, so a set
// goes away with the last filter running at its rate.
struct TableCache {
    std::mutex lock;
    std::vector<std::pair<double, std::weak_ptr<const FilterTables>>> sets;
};

TableCache& Cache() {
    static TableCache cache;
    return cache;
}

} // namespace

double FilterTables::Omega(int32_t index, double sampleRate) {
    return FrequencyForPitchIndex(index) * 6.283185307179586 / sampleRate;
}

double FilterTables::ResoScale(int32_t index) {
    const double f = FrequencyForPitchIndex(index);
    if (f < 500.0) {
        return 4.1;
    }
    if (f > 2000.0) {
        return 4.005;
    }
    return 4.1 - (f - 500.0) * 0.09499999999999975 / 1500.0; // 4.1 - 4.005 as doubles subtract
}

FilterTables::FilterTables(double sampleRate)
    : sampleRate_(UsableRate(sampleRate)), entries_(kEntries) {
    for (int32_t i = 0; i < kEntries; ++i) {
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
    const double rate = UsableRate(sampleRate);
    TableCache& cache = Cache();
    std::lock_guard<std::mutex> hold(cache.lock);
    for (auto& [setRate, weak] : cache.sets) {
        if (setRate == rate) {
            if (auto set = weak.lock()) {
                return set;
            }
        }
    }
    // Forget sets nobody uses any more, then build this rate's.
    std::erase_if(cache.sets, [](const auto& entry) { return entry.second.expired(); });
    auto set = std::make_shared<const FilterTables>(rate);
    cache.sets.emplace_back(rate, set);
    return set;
}

} // namespace tarvo
