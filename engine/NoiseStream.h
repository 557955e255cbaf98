#pragma once
// One voice's share of the process-wide noise over a run of samples.
//
// Per sample, every voice that mixes noise draws one value from the shared generator, in voice
// order. With R such voices, the voice in place r (from 0) gets draws r + 1, R + r + 1,
// 2R + r + 1, ... of the run: its own multiplicative sequence, started at seed * 16807^(r + 1)
// and stepped by 16807^R. Products modulo 2^32 do not depend on their grouping, so every voice
// draws exactly the values the serial loop would hand it, and the shared seed ends where the
// serial loop would leave it.

#include "engine/NoiseGenerator.h"

#include <array>
#include <cstdint>

namespace tarvo {

class NoiseStream {
public:
    static constexpr uint32_t kMultiplier = 16807u;
    static constexpr int kMaxDrawers = 64;

    // 16807^k modulo 2^32 for k = 0 .. kMaxDrawers.
    static constexpr std::array<uint32_t, kMaxDrawers + 1> kPowers = [] {
        std::array<uint32_t, kMaxDrawers + 1> p{};
        p[0] = 1u;
        for (int k = 1; k <= kMaxDrawers; ++k)
            p[static_cast<size_t>(k)] = p[static_cast<size_t>(k) - 1] * kMultiplier;
        return p;
    }();

    NoiseStream() = default;
    // The stream of drawer `place` (0 .. drawers-1) of `drawers` per sample, from `seed`.
    NoiseStream(uint32_t seed, int place, int drawers)
        : seed_(seed * kPowers[static_cast<size_t>(place) + 1]),
          step_(kPowers[static_cast<size_t>(drawers)]) {}

    double Next() noexcept {
        const double z = static_cast<int32_t>(seed_) * NoiseGenerator::kScale;
        seed_ *= step_;
        return z;
    }

    // The state, for a batch that steps several streams side by side.
    uint32_t Seed() const { return seed_; }
    uint32_t Step() const { return step_; }
    void SetSeed(uint32_t seed) { seed_ = seed; }

    // The shared seed after `samples` samples of `drawers` draws each.
    static uint32_t SeedAfter(uint32_t seed, int drawers, int samples) {
        const uint32_t step = kPowers[static_cast<size_t>(drawers)];
        for (int i = 0; i < samples; ++i)
            seed *= step;
        return seed;
    }

private:
    uint32_t seed_ = 1u;
    uint32_t step_ = 1u;
};

} // namespace tarvo
