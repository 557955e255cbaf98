#pragma once
// One shared set of rate-dependent tables per sample rate in use.
//
// Tables that depend on the sample rate (phase increments, filter coefficients) are shared by all
// instances running at that rate. Keeping one set per rate, instead of one process-wide set that
// is rebuilt whenever any instance resets at another rate, means two instances at different rates
// never retune each other. A set lives as long as someone holds it; the cache itself keeps only
// weak references, so a rate nobody uses any more costs nothing.
//
// Usage: `Table` needs a constructor `explicit Table(double sampleRate)`; then
//     std::shared_ptr<const Table> t = RateTableCache<Table>::Get(rate);
// from the reset path (outside the audio path), and hold `t` while running at that rate. The
// audio path reads through the held pointer and never touches the cache.

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace tarvo {

template <class Table> class RateTableCache {
public:
    // The rate assumed before a host gives one, and for rates that are unusable.
    static constexpr double kFallbackRate = 44100.0;

    // Rates that are not positive and finite become kFallbackRate.
    static double UsableRate(double sampleRate) {
        return std::isfinite(sampleRate) && sampleRate > 0.0 ? sampleRate : kFallbackRate;
    }

    // The set for this rate, built on first use. Non-audio threads only: it takes a process-wide
    // lock and may allocate and build (under the lock, so concurrent resets at one rate build it
    // once).
    static std::shared_ptr<const Table> Get(double sampleRate) {
        const double rate = UsableRate(sampleRate);
        State &state = TheState();
        std::lock_guard<std::mutex> lock(state.mutex);
        for (auto it = state.sets.begin(); it != state.sets.end();) {
            it = it->second.expired() ? state.sets.erase(it) : std::next(it);
        }
        if (auto found = state.sets.find(rate); found != state.sets.end()) {
            if (std::shared_ptr<const Table> held = found->second.lock()) {
                return held;
            }
        }
        std::shared_ptr<const Table> built = std::make_shared<const Table>(rate);
        state.sets[rate] = built;
        return built;
    }

private:
    struct State {
        std::mutex mutex;
        std::map<double, std::weak_ptr<const Table>> sets;
    };

    static State &TheState() {
        static State state;
        return state;
    }
};

} // namespace tarvo
