/*
 * Renders a group of alike voices through the lane kernels and keeps every result and every piece
 * of process-wide state as the serial loop would leave it. Render checks that the voices are alike
 * and works out each voice's noise stream and starting offset sign. It then walks passes of up to
 * kMaxRun samples and blocks of up to kBlockVoices voices, and picks for each block a kernel no
 * wider than its voices. LoadBlock copies voice state into block_, then either LoadOscillatorLanes
 * or RunOscillators prepares the oscillators, the kernel runs, and StoreBlock copies the state
 * back. blockKernel_ is shared by these steps and must be set before LoadBlock, because the load,
 * run and store steps all read it.
 */
#include "engine/VoiceBatch.h"

#include "engine/NoiseGenerator.h"
#include "engine/NoiseStream.h"
#include "engine/Voice.h"
#include "engine/VoiceBatchKernel.h"

namespace tarvo {

namespace {

// One voice per "vector": the kernel for processors without SSE2.
struct PortableLanes {
    // A single lane, so every vector operation below is the plain scalar one.
    static constexpr int kLanes = 1;
    // Without oscillator lanes, Render steps the oscillators and noise through RunOscillators
    // before each pass, and the kernel reads the stored samples.
    static constexpr bool kOscillatorLanes = false;
    using V = double;
    using M = bool;

    static V Load(const double* p) { return *p; }
    static void StoreTruncated(int32_t* out, V v) { *out = static_cast<int32_t>(v); }
    static void Store(double* p, V v) { *p = v; }
    static V Set1(double x) { return x; }
    // The field order matches the indices used by NeedsField and Recompute: r, low gain, high
    // gain, reso scale, then the low, high, band and all-pass chain gains.
    static void LoadEntries(const FilterTables::Entry* const* e, V* field) {
        const FilterTables::Entry& x = *e[0];
        field[0] = x.r;
        field[1] = x.lowGain;
        field[2] = x.highGain;
        field[3] = x.resoScale;
        field[4] = x.chainLow;
        field[5] = x.chainHigh;
        field[6] = x.chainBand;
        field[7] = x.chainAllpass;
    }
    static V Add(V a, V b) { return a + b; }
    static V Sub(V a, V b) { return a - b; }
    static V Mul(V a, V b) { return a * b; }
    static V Div(V a, V b) { return a / b; }
    static V Neg(V a) { return -a; }
    static M Less(V a, V b) { return a < b; }
    static M Greater(V a, V b) { return a > b; }
    static V MinOrSecond(V a, V b) { return a < b ? a : b; }
    static V MaxOrSecond(V a, V b) { return a > b ? a : b; }
    static M Equal(V a, V b) { return a == b; }
    static bool IndexChanged(const int32_t* index, const int32_t* last) { return *index != *last; }
    static M LessEqual(V a, V b) { return a <= b; }
    static M GreaterEqual(V a, V b) { return a >= b; }
    static M And(M a, M b) { return a && b; }
    static M Or(M a, M b) { return a || b; }
    static bool Any(M m) { return m; }
    static V Select(M m, V a, V b) { return m ? a : b; }
};

// The processor is checked only in builds that compile the AVX2 kernel, so Supported(kAvx2) is
// false everywhere else.
bool ProcessorHasAvx2() {
#if defined(TARVO_VOICE_BATCH_AVX2)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

} // namespace

void RunBlockPortable(VoiceBatch::Block& block, int samples, double* left, double* right) noexcept {
    batch_kernel::RunBlock<PortableLanes>(block, samples, left, right);
}

// kernel_ starts at kPortable, and each call takes its kernel only if it is supported, so the
// widest supported kernel wins.
VoiceBatch::VoiceBatch() : block_() {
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
        // A function-local static, so the processor is queried once and initialized thread-safely.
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

// A kernel that this build does not compile falls back to the entry of the next narrower one, so
// run is never null. Without AVX2, for example, kAvx2 yields the SSE2 entry with width 2.
const VoiceBatch::KernelInfo& VoiceBatch::Info(Kernel kernel) {
    static const KernelInfo kPortable{RunBlockPortable, 1, false};
#if defined(TARVO_VOICE_BATCH_SSE2)
    static const KernelInfo kSse2{RunBlockSse2, 2, false};
#else
    static const KernelInfo kSse2 = kPortable;
#endif
#if defined(TARVO_VOICE_BATCH_AVX2)
    static const KernelInfo kAvx2{RunBlockAvx2, 4, true};
#else
    static const KernelInfo kAvx2 = kSse2;
#endif
    switch (kernel) {
    case Kernel::kSse2:
        return kSse2;
    case Kernel::kAvx2:
        return kAvx2;
    default:
        return kPortable;
    }
}

void VoiceBatch::SelectKernel(Kernel kernel) {
    if (Supported(kernel))
        kernel_ = kernel;
}

namespace {
// Which of the voice's envelopes a modulation source reads, -1 for any other source: those hold
// still between control ticks, and runs never span one.
int EnvelopeSource(const double* source, const Envelope (&envelopes)[3]) {
    for (int e = 0; e < 3; ++e) {
        if (source == envelopes[e].ValueSource())
            return e;
    }
    return -1;
}
} // namespace

// Requires count >= 1, since voice 0 is dereferenced as the reference. Sources are compared by
// envelope index rather than by pointer, because each voice owns its own envelopes, and any two
// non-envelope sources match as -1.
bool VoiceBatch::Alike(Voice* const* voices, int count) noexcept {
    const Voice& first = *voices[0];
    int source[2][VoiceFilter::kModSlots];
    for (int f = 0; f < 2; ++f) {
        for (int i = 0; i < VoiceFilter::kModSlots; ++i)
            source[f][i] = EnvelopeSource(first.filters_[f].source_[i], first.envelopes_);
    }
    for (int v = 1; v < count; ++v) {
        const Voice& voice = *voices[v];
        if (voice.oscillators_[1].syncMode_ != first.oscillators_[1].syncMode_)
            return false;
        for (int f = 0; f < 2; ++f) {
            if (voice.filters_[f].mode_ != first.filters_[f].mode_)
                return false;
            for (int i = 0; i < VoiceFilter::kModSlots; ++i) {
                if (EnvelopeSource(voice.filters_[f].source_[i], voice.envelopes_) != source[f][i])
                    return false;
            }
        }
    }
    return true;
}

// lanes must be at least count. Only state that the kernel reads or changes goes into block_;
// StoreBlock writes back only the fields that the kernel can change.
void VoiceBatch::LoadBlock(Voice* const* voices, int count, int lanes) noexcept {
    Block& b = block_;
    for (int j = 0; j < lanes; ++j) {
        // Padding lanes repeat the first voice, with its mixer silent and no oscillators.
        const bool real = j < count;
        Voice& voice = *voices[real ? j : 0];
        // RunOscillators fills only real lanes, so padding lanes get zeroed oscillator and noise
        // samples here. Kernels with oscillator lanes compute these themselves.
        if (!real && !blockKernel_.oscillatorLanes) {
            for (int t = 0; t < kMaxRun; ++t) {
                for (auto& output : b.oscillator)
                    output[t][j] = 0.0;
                b.noise[t][j] = 0.0;
            }
        }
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
            // The first lane sets sharedTables and any lane with other tables clears it. Padding
            // lanes reuse voice 0's tables, so they never clear it.
            if (j == 0)
                dst.sharedTables = dst.tables[0];
            else if (dst.tables[j] != dst.sharedTables)
                dst.sharedTables = nullptr;
            dst.base[j] = src.base_;
            for (int i = 0; i < VoiceFilter::kModSlots; ++i) {
                // Alike in every voice (see Alike).
                const int source = EnvelopeSource(src.source_[i], voice.envelopes_);
                dst.source[i] = source;
                dst.amount[i][j] = src.amount_[i];
                // Non-envelope sources hold still during the run, so their product is formed once
                // here. Envelope slots store 0 and are multiplied per sample in CutoffIndex.
                dst.product[i][j] = source < 0 ? *src.source_[i] * src.amount_[i] : 0.0;
            }
        }
        for (int e = 0; e < 3; ++e) {
            const Envelope& src = voice.envelopes_[e];
            EnvelopeLanes& dst = b.envelope[e];
            dst.value[j] = src.value_;
            dst.previous[j] = src.previous_;
            dst.target[j] = src.target_;
            dst.rate[j] = src.rate_;
            dst.stage[j] = src.stage_;
            dst.envelope[j] = &src;
            if (j == 0)
                dst.falling = true;
            // falling is the AND over every lane, padding included. It lets EnvelopeStep skip the
            // idle and attack checks.
            dst.falling = dst.falling && src.stage_ >= Envelope::kDecay;
        }
        const double levels[8] = {voice.oscLevel_[0][0], voice.oscLevel_[0][1],
                                  voice.oscLevel_[1][0], voice.oscLevel_[1][1],
                                  voice.ringLevel_[0],   voice.ringLevel_[1],
                                  voice.noiseLevel_[0],  voice.noiseLevel_[1]};
        const bool used[4] = {voice.osc1Used_, voice.osc2Used_, voice.ringUsed_, voice.noiseUsed_};
        // Each used flag covers two levels, one per filter: i = 5 (ring into filter 2) reads
        // used[5 / 2] = ringUsed_.
        for (int i = 0; i < 8; ++i)
            b.level[i][j] = real && used[i / 2] ? levels[i] : 0.0;
        // Stored as 1.0 or 0.0 so that the kernel can choose oscillator 2's output with a
        // Greater-than-0 mask.
        b.reducedOsc2[j] = voice.osc2Synced_ ? 1.0 : 0.0;
        b.filter1To2[j] = voice.filter1ToFilter2_;
        for (int p = 0; p < 2; ++p) {
            b.gain[p][0][j] = voice.pathGain_[p].left;
            b.gain[p][1][j] = voice.pathGain_[p].right;
        }
    }
    b.voices = count;
    b.lanes = lanes;
}

void VoiceBatch::RunOscillators(Voice* const* voices, int count, NoiseStream* streams,
                                int samples) noexcept {
    Block& b = block_;
    for (int j = 0; j < count; ++j) {
        Voice& voice = *voices[j];
        for (int t = 0; t < samples; ++t) {
            voice.OscillatorSample(b.oscillator[0][t][j], b.oscillator[1][t][j],
                                   b.oscillator[2][t][j], b.oscillator[3][t][j]);
        }
        NoiseStream& stream = streams[j];
        const bool noise = voice.noiseUsed_;
        for (int t = 0; t < samples; ++t)
            b.noise[t][j] = noise ? stream.Next() : 0.0;
    }
}

void VoiceBatch::LoadOscillatorLanes(Voice* const* voices, int count, int lanes,
                                     const NoiseStream* streams) noexcept {
    Block& b = block_;
    // Table pointers become int32 offsets in doubles from this base, for GatherTable. A table 4096
    // bytes past the base gets offset 512.
    const double* base = voices[0]->oscillators_[0].bank_->Saw(0).data();
    b.tableBase = base;
    // Voice 0's sync mode stands for all voices, which Alike guarantees.
    b.syncMode = voices[0]->oscillators_[1].syncMode_;
    const auto offset = [base](const double* table) {
        return static_cast<int32_t>(
            (reinterpret_cast<intptr_t>(table) - reinterpret_cast<intptr_t>(base)) /
            static_cast<intptr_t>(sizeof(double)));
    };
    for (int j = 0; j < lanes; ++j) {
        // Padding lanes run a copy of the first voice's oscillators, without noise.
        const bool real = j < count;
        const Voice& voice = *voices[real ? j : 0];
        for (int k = 0; k < 2; ++k) {
            const Oscillator& src = voice.oscillators_[k];
            OscillatorLanes& dst = b.oscillatorLanes[k];
            dst.phase1[j] = src.phase1_;
            dst.phase2[j] = src.phase2_;
            dst.increment[j] = static_cast<uint32_t>(src.increment_);
            // An all-bits mask, the form that SelectI and XorI with syncIn expect.
            dst.reverse[j] = src.reverse_ ? ~0u : 0u;
            if (j == 0)
                dst.forward = true;
            // AND over the lanes: when no lane runs backwards, OscillatorStep takes its shorter
            // forward-only path.
            dst.forward = dst.forward && !src.reverse_;
            dst.tableA[j] = offset(src.tableA_);
            dst.tableB[j] = offset(src.tableB_);
            dst.mix[j] = src.mix_;
        }
        const bool noise = real && voice.noiseUsed_;
        // Seed 0 yields 0 from every draw, because the kernel scales the seed and multiplies it by
        // the step, and 0 stays 0. Padding and silent lanes therefore add no noise.
        b.noiseSeed[j] = noise ? streams[j].Seed() : 0u;
        b.noiseStep[j] = noise ? streams[j].Step() : 1u;
    }
}

// Only the block's real voices are written back. Oscillator phases and noise seeds come back only
// from kernels that stepped them; otherwise RunOscillators has already advanced the voices and
// streams in place.
void VoiceBatch::StoreBlock(Voice* const* voices, int count, NoiseStream* streams) noexcept {
    const Block& b = block_;
    for (int j = 0; j < count; ++j) {
        Voice& voice = *voices[j];
        if (blockKernel_.oscillatorLanes) {
            for (int k = 0; k < 2; ++k) {
                const OscillatorLanes& src = b.oscillatorLanes[k];
                Oscillator& dst = voice.oscillators_[k];
                dst.phase1_ = src.phase1[j];
                dst.phase2_ = src.phase2[j];
                dst.reverse_ = src.reverse[j] != 0;
            }
            if (voice.noiseUsed_)
                streams[j].SetSeed(b.noiseSeed[j]);
        }
        for (int f = 0; f < 2; ++f) {
            const FilterLanes& src = b.filter[f];
            VoiceFilter& dst = voice.filters_[f];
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
        for (int e = 0; e < 3; ++e) {
            const EnvelopeLanes& src = b.envelope[e];
            Envelope& dst = voice.envelopes_[e];
            dst.value_ = src.value[j];
            dst.previous_ = src.previous[j];
            dst.target_ = src.target[j];
            dst.rate_ = src.rate[j];
            // Envelope stages travel as doubles in the lanes and are truncated back to int here.
            dst.stage_ = static_cast<int>(src.stage[j]);
        }
    }
}

bool VoiceBatch::Render(Voice* const* voices, int count, double* left, double* right,
                        int samples) noexcept {
    // Returns with nothing rendered and no process-wide state touched.
    if (count <= 0 || samples <= 0)
        return true;
    if (count > kMaxVoices)
        return false;
    // The guard runs before any state changes, so a false return leaves voices, seed and offset
    // sign as they were.
    if (!Alike(voices, count))
        return false;
    const int mode1 = voices[0]->filters_[0].mode_;
    const int mode2 = voices[0]->filters_[1].mode_;

    // Every filter's place among the filter calls of a sample gives the sign of its offset.
    const bool filtering1 = voices[0]->filters_[0].Filtering();
    // The filter calls that one voice makes per sample. With both filters active and 3 voices,
    // callsPerSample is 6.
    const int callsPerVoice = (filtering1 ? 1 : 0) + (voices[0]->filters_[1].Filtering() ? 1 : 0);
    const int64_t callsPerSample = static_cast<int64_t>(callsPerVoice) * count;
    const bool negative = VoiceFilter::OffsetNegative();
    constexpr double kOffset = VoiceFilter::kDenormalOffset;

    // Every noise-mixing voice's place among the draws of a sample gives its noise stream.
    const uint32_t seed = detail::gNoiseSeed.load(std::memory_order_relaxed);
    // Only voices that mix noise draw, so only they count toward the per-sample draws.
    int drawers = 0;
    for (int v = 0; v < count; ++v)
        drawers += voices[v]->noiseUsed_ ? 1 : 0;
    NoiseStream streams[kMaxVoices];
    // place counts noise voices alone: if voices 0 and 2 of three use noise, they get places 0 and
    // 1 of 2 drawers.
    for (int v = 0, place = 0; v < count; ++v) {
        if (voices[v]->noiseUsed_)
            streams[v] = NoiseStream(seed, place++, drawers);
    }

    Block& b = block_;
    b.filter[0].mode = mode1;
    b.filter[1].mode = mode2;
    // With an odd number of calls per sample, each sample starts with the opposite sign, so the
    // kernel negates every offset after each sample.
    b.flipOffsets = (callsPerSample & 1) != 0;
    for (int done = 0; done < samples;) {
        const int n = samples - done < kMaxRun ? samples - done : kMaxRun;
        // Blocks go in voice order, and each kernel adds its block's voices in order, so the
        // per-sample sums keep the serial order across blocks.
        for (int first = 0; first < count; first += kBlockVoices) {
            Voice* const* block = voices + first;
            const int voicesHere = count - first < kBlockVoices ? count - first : kBlockVoices;
            // A vector wider than the block's voices would only run padding: a few voices go
            // to the widest kernel they fill.
            Kernel kernel = kernel_;
            // Steps down the enum order kAvx2 → kSse2 → kPortable. With 3 voices, AVX2 (width 4)
            // is too wide and SSE2 (width 2) runs them in 4 lanes; a single voice gets the
            // portable kernel.
            while (kernel != Kernel::kPortable && Info(kernel).width > voicesHere)
                kernel = static_cast<Kernel>(static_cast<int>(kernel) - 1);
            blockKernel_ = Info(kernel);
            const int width = blockKernel_.width;
            LoadBlock(block, voicesHere, (voicesHere + width - 1) / width * width);
            for (int j = 0; j < voicesHere; ++j) {
                // The index of this voice's first filter call counted from the start of the
                // render. Its parity against the starting sign gives the offset sign at the start
                // of this pass. Example: negative false, 2 calls per voice, done 0, voice 1 gives
                // call 2, even, so filter 1 is positive and filter 2 negative.
                const int64_t call = done * callsPerSample + (first + j) * callsPerVoice;
                const bool negative1 = negative != ((call & 1) != 0);
                // Filter 2's call directly follows filter 1's when filter 1 filters, which makes
                // its sign the opposite one.
                const bool negative2 = filtering1 ? !negative1 : negative1;
                b.filter[0].offset[j] = negative1 ? -kOffset : kOffset;
                b.filter[1].offset[j] = negative2 ? -kOffset : kOffset;
            }
            if (blockKernel_.oscillatorLanes) {
                LoadOscillatorLanes(block, voicesHere, b.lanes, streams + first);
            } else {
                RunOscillators(block, voicesHere, streams + first, n);
            }
            // Outputs are offset by done, so each pass adds to its own samples.
            blockKernel_.run(b, n, left + done, right + done);
            // Stored after every pass, so the next pass or the next block reload fresh state from
            // the voices.
            StoreBlock(block, voicesHere, streams + first);
        }
        done += n;
    }

    // The seed is advanced once from the starting seed, the count of noise voices and the sample
    // count, not per pass.
    detail::gNoiseSeed.store(NoiseStream::SeedAfter(seed, drawers, samples),
                             std::memory_order_relaxed);
    // Each filter call flips the sign once, so the total parity decides the result: 5 samples × 3
    // calls = 15, odd, which flips the starting sign.
    VoiceFilter::SetOffsetNegative(negative != (((samples * callsPerSample) & 1) != 0));
    return true;
}

} // namespace tarvo
