#pragma once
// The random numbers behind the oscillators' start phases.
//
// The sound was designed against the Windows C runtime's rand() from its default seed, so we
// produce that sequence ourselves on every build: all builds then start the same phases, and a
// host that seeds or draws from its own rand() cannot change our sound.

#include <cstdint>

namespace tarvo {

// state = state * 214013 + 2531011 (mod 2^32); each value is bits 16..30 of the new state.
class CrtRand {
public:
    static constexpr int kMax = 0x7FFF;

    explicit CrtRand(uint32_t seed = 1) : state_(seed) {}

    int Next() noexcept {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }

private:
    uint32_t state_;
};

// The process-wide sequence that stands in for C rand(): one draw per oscillator at construction
// and at every voice reset. Any thread outside the audio path; concurrent callers each get their
// own value of the one sequence.
int ProcessRand() noexcept;

// Restarts the process-wide sequence from seed 1. Tests only.
void ResetProcessRandForTesting() noexcept;

} // namespace tarvo
