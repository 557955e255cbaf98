#pragma once
// The fast path of the voice loop: renders the active voices of an instrument several at a time,
// with results identical to calling Voice::VoiceRenderSample for each voice and sample.
//
// Per run of samples (a stretch without note events), voices are taken in blocks of up to 16.
// For each block, first every voice runs its envelopes, oscillators and mixer for up to 32
// samples (Voice::FeedSample, plain per-voice code); then the two filters of all voices in the
// block run side by side in SIMD lanes, 2 (SSE2) or 4 (AVX2, chosen at run time) voices per
// vector, several vectors per sample so their long dependency chains overlap. Each lane performs
// the same IEEE operations in the same order as the serial filter (no fused multiply-add), so
// every lane's result is bit for bit the serial one. The voices' contributions are then summed
// per sample in voice order, as the serial loop sums them.
//
// Two things are shared between voices in the serial loop and are reproduced exactly: the
// process-wide noise (drawn per sample in voice order; see NoiseStream) and the process-wide sign
// of the filters' denormal offset (flipped by every filter call in modes 2..6; each filter's
// sign follows from its place among the calls of a sample).
//
// Threads: audio thread, instance mutex held; nothing here allocates or locks.

#include "engine/FilterTables.h"

#include <cstdint>

// Which kernels this build can compile: SSE2 on every x86 build (the 32-bit build's baseline
// includes it), AVX2 besides with GCC except on Windows, where the compiler cannot align the
// stack for spilled AVX registers.
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
#define TARVO_VOICE_BATCH_SSE2 1
#if defined(__GNUC__) && !defined(__clang__) && !defined(_WIN32)
#define TARVO_VOICE_BATCH_AVX2 1
#endif
#endif

namespace tarvo {

class Voice;

class VoiceBatch {
public:
    static constexpr int kBlockVoices = 16; // voices whose filters run side by side
    static constexpr int kMaxRun = 32;      // samples per pass over a block
    static constexpr int kMaxVoices = 64;

    enum class Kernel : int { kPortable, kSse2, kAvx2 };

    // Picks the widest kernel this processor runs.
    VoiceBatch();

    // Renders `samples` samples of voices[0..count), which must all be active, adding each
    // sample's contributions in voice order to left[t] and right[t]. Draws the voices' noise from
    // the process-wide generator and leaves it, and the filters' offset sign, as the serial loop
    // would. Returns false, having rendered nothing, when the voices' filters are not each in one
    // mode (the parameters always set all voices alike, so this is only a guard).
    bool Render(Voice* const* voices, int count, double* left, double* right, int samples) noexcept;

    static bool Supported(Kernel kernel);
    static const char* KernelName(Kernel kernel);
    Kernel CurrentKernel() const { return kernel_; }
    // Tests and benchmarks: another supported kernel (an unsupported one is ignored).
    void SelectKernel(Kernel kernel);

    // What a kernel works on: the filters of one block of voices in lanes, and one pass of up to
    // kMaxRun samples of their inputs and outputs. Lanes past the block's voices are padding.
    struct alignas(64) FilterLanes {
        double s[4][kBlockVoices];
        double g[kBlockVoices], h[kBlockVoices], r[kBlockVoices], k[kBlockVoices];
        double w[kBlockVoices], norm[kBlockVoices], resonance[kBlockVoices];
        double offset[kBlockVoices]; // this sample's denormal offset, +-1e-13
        int32_t last[kBlockVoices];
        const FilterTables* tables[kBlockVoices];
    };
    struct alignas(64) Block {
        FilterLanes filter[2];
        double filter1To2[kBlockVoices];
        double gain[2][2][kBlockVoices]; // [path][left, right]
        double in1[kMaxRun][kBlockVoices];
        double in2[kMaxRun][kBlockVoices];
        double amp[kMaxRun][kBlockVoices];
        int32_t cutoff[2][kMaxRun][kBlockVoices];
        double outLeft[kMaxRun][kBlockVoices];
        double outRight[kMaxRun][kBlockVoices];
        int mode[2];
        int lanes;        // voices rounded up to whole vectors
        bool flipOffsets; // an odd number of filter calls per sample
    };
    using KernelFunction = void (*)(Block& block, int samples) noexcept;

private:
    void LoadBlock(Voice* const* voices, int count, int lanes) noexcept;
    void StoreBlock(Voice* const* voices, int count) noexcept;

    Kernel kernel_ = Kernel::kPortable;
    KernelFunction run_ = nullptr;
    int width_ = 1;
    Block block_;
};

} // namespace tarvo
