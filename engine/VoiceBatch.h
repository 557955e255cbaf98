#pragma once
// The fast path of the voice loop: renders the active voices of an instrument several at a time,
// with results identical to calling Voice::VoiceRenderSample for each voice and sample.
//
// Per run of samples (a stretch without note events), voices are taken in blocks of up to 16,
// and each block in passes of up to 48 samples (a control period at 48 kHz). A pass copies what
// changes per sample out of the voices into lanes (envelopes, filter states and coefficients)
// together with what stays fixed in the run (mixer levels, cutoff modulation, path gains), runs
// every sample of every voice of the block in SIMD lanes, 2 voices per vector with SSE2 or 4 with
// AVX2 (chosen at run time), and copies the lanes back. With AVX2 the oscillators' integer phases
// and table reads (gathers) run in lanes too; the SSE2 kernel, without gathers, has them stepped
// voice by voice beforehand. Each lane performs the same IEEE operations in the same order as the
// serial code (no fused multiply-add, no reassociation), so every lane's result is bit for bit the
// serial one; the voices' contributions are then summed per sample in voice order, as the serial
// loop does.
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

class Envelope;
class NoiseStream;
class Voice;

class VoiceBatch {
public:
    static constexpr int kBlockVoices = 16; // voices side by side
    static constexpr int kMaxRun = 48;      // samples per pass over a block
    static constexpr int kMaxVoices = 64;

    enum class Kernel : int { kPortable, kSse2, kAvx2 };

    // Picks the widest kernel this processor runs.
    VoiceBatch();

    // Renders `samples` samples of voices[0..count), which must all be active, adding each
    // sample's contributions in voice order to left[t] and right[t]. Draws the voices' noise from
    // the process-wide generator and leaves it, and the filters' offset sign, as the serial loop
    // would. Returns false, having rendered nothing, when the voices are not set up alike
    // (filter modes, modulation sources, sync mode); the parameters always set all voices alike,
    // so this is only a guard.
    bool Render(Voice* const* voices, int count, double* left, double* right, int samples) noexcept;

    static bool Supported(Kernel kernel);
    static const char* KernelName(Kernel kernel);
    Kernel CurrentKernel() const { return kernel_; }
    // Tests and benchmarks: another supported kernel (an unsupported one is ignored).
    void SelectKernel(Kernel kernel);

    // What a kernel works on: one block of voices in lanes, for one pass. Lanes past the block's
    // voices are padding: silent, never copied back.
    struct FilterLanes {
        double s[4][kBlockVoices];
        double g[kBlockVoices], h[kBlockVoices], r[kBlockVoices], k[kBlockVoices];
        double w[kBlockVoices], norm[kBlockVoices], resonance[kBlockVoices];
        double offset[kBlockVoices]; // this sample's denormal offset, +-1e-13
        // Cutoff: base + three modulation slots; a slot reads an envelope of its voice (source
        // 0..2, times `amount`) or a value that holds still during the run (source -1, the
        // product of value and amount in `product`).
        double base[kBlockVoices];
        double amount[3][kBlockVoices];
        double product[3][kBlockVoices];
        int source[3];
        int32_t last[kBlockVoices];
        const FilterTables* tables[kBlockVoices];
        const FilterTables* sharedTables; // the lanes' tables when all are the same, else null
        int mode;
    };
    struct EnvelopeLanes {
        double value[kBlockVoices], previous[kBlockVoices], target[kBlockVoices];
        double rate[kBlockVoices];
        double stage[kBlockVoices]; // 0..3 as doubles, to compare in lanes
        const Envelope* envelope[kBlockVoices];
        bool falling; // every lane in decay or release
    };
    // The oscillators in lanes, for kernels that step them side by side (AVX2): phases and
    // direction change per sample, the rest holds still between control ticks. Tables are given
    // as offsets, in doubles, from the start of the process-wide wave table bank.
    struct OscillatorLanes {
        uint32_t phase1[kBlockVoices], phase2[kBlockVoices], increment[kBlockVoices];
        uint32_t reverse[kBlockVoices]; // all bits set where the phases run backwards
        int32_t tableA[kBlockVoices], tableB[kBlockVoices];
        double mix[kBlockVoices];
        bool forward; // no lane runs backwards
    };
    // One sample's values on their way from stage to stage.
    struct SampleLanes {
        double in1[kBlockVoices], in2[kBlockVoices], y1[kBlockVoices], y2[kBlockVoices];
        int32_t index[2][kBlockVoices];
    };
    struct alignas(32) Block {
        FilterLanes filter[2];
        EnvelopeLanes envelope[3];
        // Mixer levels, 0 where the voice does not use the source: oscillator 1, oscillator 2,
        // ring and noise, each into filter 1 and filter 2.
        double level[8][kBlockVoices];
        double reducedOsc2[kBlockVoices]; // 1 where oscillator 2 is synced (reduced output)
        double filter1To2[kBlockVoices];
        double gain[2][2][kBlockVoices]; // [path][left, right]
        // Kernels without oscillator lanes: per sample, the oscillators' main and reduced outputs
        // (oscillator 1, then 2) and the noise, 0 where the voice mixes none, worked out before.
        double oscillator[4][kMaxRun][kBlockVoices];
        double noise[kMaxRun][kBlockVoices];
        // Kernels with oscillator lanes: the oscillators, oscillator 2's sync mode, and each
        // voice's noise sequence (seed and step; seed 0 where the voice mixes none).
        OscillatorLanes oscillatorLanes[2];
        const double* tableBase;
        int syncMode;
        uint32_t noiseSeed[kBlockVoices], noiseStep[kBlockVoices];
        SampleLanes sample;
        double outLeft[kBlockVoices]; // this sample's contributions
        double outRight[kBlockVoices];
        int voices;
        int lanes;        // voices rounded up to whole vectors
        bool flipOffsets; // an odd number of filter calls per sample
    };
    // Renders `samples` samples of the block, adding to left[t] and right[t].
    using KernelFunction = void (*)(Block& block, int samples, double* left,
                                    double* right) noexcept;

private:
    // Whether the voices share what the lanes of a block share: filter modes (and with them the
    // filter calls per voice), oscillator 2's sync mode, and which cutoff modulation reads an
    // envelope.
    static bool Alike(Voice* const* voices, int count) noexcept;
    void LoadBlock(Voice* const* voices, int count, int lanes) noexcept;
    // The oscillators and noise of the block's voices for `samples` samples.
    void RunOscillators(Voice* const* voices, int count, NoiseStream* streams,
                        int samples) noexcept;
    void LoadOscillatorLanes(Voice* const* voices, int count, int lanes,
                             const NoiseStream* streams) noexcept;
    void StoreBlock(Voice* const* voices, int count, NoiseStream* streams) noexcept;

    struct KernelInfo {
        KernelFunction run;
        int width;            // voices per vector
        bool oscillatorLanes; // steps the oscillators and noise itself
    };
    static const KernelInfo& Info(Kernel kernel);

    Kernel kernel_ = Kernel::kPortable; // the widest one to use
    KernelInfo blockKernel_{};          // the one running the current block
    Block block_;
};

} // namespace tarvo
