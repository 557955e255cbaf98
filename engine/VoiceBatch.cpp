#include "engine/VoiceBatch.h"

#include "engine/NoiseGenerator.h"
#include "engine/NoiseStream.h"
#include "engine/Voice.h"
#include "engine/VoiceBatchKernel.h"

namespace tarvo {

namespace {

// One voice per "vector": the kernel for processors without SSE2 and the reference for the
// others.
struct PortableLanes {
    static constexpr int kLanes = 1;
    using V = double;
    using M = bool;

    static V Load(const double* p) { return *p; }
    static void Store(double* p, V v) { *p = v; }
    static V Set1(double x) { return x; }
    static V Gather(const double* const* p) { return *p[0]; }
    static V Add(V a, V b) { return a + b; }
    static V Sub(V a, V b) { return a - b; }
    static V Mul(V a, V b) { return a * b; }
    static V Div(V a, V b) { return a / b; }
    static V Neg(V a) { return -a; }
    static M Less(V a, V b) { return a < b; }
    static M Greater(V a, V b) { return a > b; }
    static V Select(M m, V a, V b) { return m ? a : b; }
};

bool ProcessorHasAvx2() {
#if defined(TARVO_VOICE_BATCH_AVX2)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

} // namespace

void RunFilterBlockPortable(VoiceBatch::Block& block, int samples) noexcept {
    batch_kernel::RunFilterBlock<PortableLanes>(block, samples);
}

VoiceBatch::VoiceBatch() : block_() {
    SelectKernel(Kernel::kPortable);
    SelectKernel(Kernel::kSse2);
    SelectKernel(Kernel::kAvx2);
}

bool VoiceBatch::Supported(Kernel kernel) {
    switch (kernel) {
    case Kernel::kPortable:
        return true;
    case Kernel::kSse2:
#if defined(TARVO_VOICE_BATCH_SSE2)
        return true;
#else
        return false;
#endif
    case Kernel::kAvx2: {
        static const bool avx2 = ProcessorHasAvx2();
        return avx2;
    }
    }
    return false;
}

const char* VoiceBatch::KernelName(Kernel kernel) {
    switch (kernel) {
    case Kernel::kPortable:
        return "portable";
    case Kernel::kSse2:
        return "SSE2";
    case Kernel::kAvx2:
        return "AVX2";
    }
    return "?";
}

void VoiceBatch::SelectKernel(Kernel kernel) {
    if (!Supported(kernel))
        return;
    kernel_ = kernel;
    switch (kernel) {
    case Kernel::kPortable:
        run_ = RunFilterBlockPortable;
        width_ = 1;
        break;
    case Kernel::kSse2:
#if defined(TARVO_VOICE_BATCH_SSE2)
        run_ = RunFilterBlockSse2;
        width_ = 2;
#endif
        break;
    case Kernel::kAvx2:
#if defined(TARVO_VOICE_BATCH_AVX2)
        run_ = RunFilterBlockAvx2;
        width_ = 4;
#endif
        break;
    }
}

void VoiceBatch::LoadBlock(Voice* const* voices, int count, int lanes) noexcept {
    Block& b = block_;
    for (int j = 0; j < lanes; ++j) {
        // Padding lanes repeat the first voice's filters with silent inputs; they are never read
        // back.
        const Voice& voice = *voices[j < count ? j : 0];
        for (int f = 0; f < 2; ++f) {
            const VoiceFilter& src = voice.filters_[f];
            FilterLanes& dst = b.filter[f];
            for (int i = 0; i < 4; ++i)
                dst.s[i][j] = src.s_[i];
            dst.g[j] = src.g_;
            dst.h[j] = src.h_;
            dst.r[j] = src.r_;
            dst.k[j] = src.k_;
            dst.w[j] = src.w_;
            dst.norm[j] = src.norm_;
            dst.resonance[j] = src.resonance_;
            dst.last[j] = src.lastIndex_;
            dst.tables[j] = src.tables_.get();
        }
        b.filter1To2[j] = voice.filter1ToFilter2_;
        for (int p = 0; p < 2; ++p) {
            b.gain[p][0][j] = voice.pathGain_[p].left;
            b.gain[p][1][j] = voice.pathGain_[p].right;
        }
        if (j >= count) {
            for (int t = 0; t < kMaxRun; ++t) {
                b.in1[t][j] = b.in2[t][j] = b.amp[t][j] = 0.0;
                b.cutoff[0][t][j] = b.filter[0].last[j];
                b.cutoff[1][t][j] = b.filter[1].last[j];
            }
        }
    }
    b.lanes = lanes;
}

void VoiceBatch::StoreBlock(Voice* const* voices, int count) noexcept {
    const Block& b = block_;
    for (int j = 0; j < count; ++j) {
        for (int f = 0; f < 2; ++f) {
            const FilterLanes& src = b.filter[f];
            VoiceFilter& dst = voices[j]->filters_[f];
            for (int i = 0; i < 4; ++i)
                dst.s_[i] = src.s[i][j];
            dst.g_ = src.g[j];
            dst.h_ = src.h[j];
            dst.r_ = src.r[j];
            dst.k_ = src.k[j];
            dst.w_ = src.w[j];
            dst.norm_ = src.norm[j];
            dst.lastIndex_ = src.last[j];
        }
    }
}

bool VoiceBatch::Render(Voice* const* voices, int count, double* left, double* right,
                        int samples) noexcept {
    if (count <= 0 || samples <= 0)
        return true;
    if (count > kMaxVoices)
        return false;
    const int mode1 = voices[0]->filters_[0].mode_;
    const int mode2 = voices[0]->filters_[1].mode_;
    for (int v = 1; v < count; ++v) {
        if (voices[v]->filters_[0].mode_ != mode1 || voices[v]->filters_[1].mode_ != mode2)
            return false;
    }

    // Every filter's place among the filter calls of a sample gives the sign of its offset.
    const bool filtering1 = voices[0]->filters_[0].Filtering();
    const int callsPerVoice = (filtering1 ? 1 : 0) + (voices[0]->filters_[1].Filtering() ? 1 : 0);
    const int64_t callsPerSample = static_cast<int64_t>(callsPerVoice) * count;
    const bool negative = VoiceFilter::OffsetNegative();
    constexpr double kOffset = VoiceFilter::kDenormalOffset;

    // Every noise-mixing voice's place among the draws of a sample gives its noise stream.
    const uint32_t seed = detail::gNoiseSeed.load(std::memory_order_relaxed);
    int drawers = 0;
    for (int v = 0; v < count; ++v)
        drawers += voices[v]->MixesNoise() ? 1 : 0;
    NoiseStream streams[kMaxVoices];
    for (int v = 0, place = 0; v < count; ++v) {
        if (voices[v]->MixesNoise())
            streams[v] = NoiseStream(seed, place++, drawers);
    }

    Block& b = block_;
    b.mode[0] = mode1;
    b.mode[1] = mode2;
    b.flipOffsets = (callsPerSample & 1) != 0;
    for (int done = 0; done < samples;) {
        const int n = samples - done < kMaxRun ? samples - done : kMaxRun;
        for (int first = 0; first < count; first += kBlockVoices) {
            Voice* const* block = voices + first;
            const int voicesHere = count - first < kBlockVoices ? count - first : kBlockVoices;
            LoadBlock(block, voicesHere, (voicesHere + width_ - 1) / width_ * width_);
            for (int j = 0; j < voicesHere; ++j) {
                const int64_t call = done * callsPerSample + (first + j) * callsPerVoice;
                const bool negative1 = negative != ((call & 1) != 0);
                const bool negative2 = filtering1 ? !negative1 : negative1;
                b.filter[0].offset[j] = negative1 ? -kOffset : kOffset;
                b.filter[1].offset[j] = negative2 ? -kOffset : kOffset;
            }
            for (int t = 0; t < n; ++t) {
                for (int j = 0; j < voicesHere; ++j) {
                    block[j]->FeedSample(streams[first + j], b.in1[t][j], b.in2[t][j],
                                         b.amp[t][j], b.cutoff[0][t][j], b.cutoff[1][t][j]);
                }
            }
            run_(b, n);
            StoreBlock(block, voicesHere);
            for (int t = 0; t < n; ++t) {
                double l = left[done + t], r = right[done + t];
                for (int j = 0; j < voicesHere; ++j) {
                    l += b.outLeft[t][j];
                    r += b.outRight[t][j];
                }
                left[done + t] = l;
                right[done + t] = r;
            }
        }
        done += n;
    }

    detail::gNoiseSeed.store(NoiseStream::SeedAfter(seed, drawers, samples),
                             std::memory_order_relaxed);
    VoiceFilter::SetOffsetNegative(negative != (((samples * callsPerSample) & 1) != 0));
    return true;
}

} // namespace tarvo
