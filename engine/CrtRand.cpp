/*
 * Keeps the process-wide rand()-like state in one atomic, so each call takes exactly one step of
 * the shared sequence.
 */
#include "engine/CrtRand.h"

#include <atomic>

namespace tarvo {

namespace {

std::atomic<uint32_t> gState{1};

} // namespace

int ProcessRand() noexcept {
    uint32_t state = gState.load(std::memory_order_relaxed);
    uint32_t next;
    // On a failed exchange, state is reloaded and the step is recomputed from it.
    do {
        next = state * 214013u + 2531011u;
    } while (!gState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return static_cast<int>((next >> 16) & 0x7FFFu);
}

void ResetProcessRandForTesting() noexcept {
    gState.store(1, std::memory_order_relaxed);
}

} // namespace tarvo
