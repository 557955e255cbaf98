#pragma once
// The noise source: a multiplicative congruential generator, seed = seed * 16807 mod 2^32, each
// value the new seed read as a signed 32-bit number and scaled into about -1..1.

#include <atomic>
#include <cstdint>

namespace tarvo {

class NoiseGenerator {
public:
    static constexpr double kScale = 4.6566129e-10; // about 2^-31

    explicit NoiseGenerator(uint32_t seed = 1) : seed_(seed) {}

    double Next() noexcept {
        seed_ *= 16807u;
        return static_cast<int32_t>(seed_) * kScale;
    }

    uint32_t Seed() const { return seed_; }

private:
    uint32_t seed_;
};

namespace detail {
inline std::atomic<uint32_t> gNoiseSeed{1};
}

// The process-wide noise generator, seed 1 at load, shared by every voice of every instance: the
// noise samples and the sample-and-hold values drawn at note-on. Audio thread, instance mutex
// held. Instances running on different threads interleave their draws as they would with one
// shared plain seed (a lost update is possible, a data race is not); one instance alone always
// gets the same sequence.
inline double NextNoise() noexcept {
    const uint32_t seed = detail::gNoiseSeed.load(std::memory_order_relaxed) * 16807u;
    detail::gNoiseSeed.store(seed, std::memory_order_relaxed);
    return static_cast<int32_t>(seed) * NoiseGenerator::kScale;
}

// Restarts the process-wide noise from seed 1. Tests only.
inline void ResetNoiseForTesting() noexcept {
    detail::gNoiseSeed.store(1, std::memory_order_relaxed);
}

} // namespace tarvo
