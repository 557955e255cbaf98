#pragma once
// The voice batch's kernel, written once over a lane type and compiled once per instruction set:
// each kernel's translation unit defines its lane type and instantiates RunBlock with it.
// Everything here has internal linkage, so a kernel compiled for AVX2 never lends its code to
// another translation unit.
//
// A lane type L provides: kLanes; a vector type V and a mask type M; Load and Store (unaligned),
// Set1, LoadEntries (one filter table entry per lane into one vector per field), StoreTruncated
// (truncation toward zero to int32 per lane), Add, Sub, Mul, Div, Neg (sign flip), MinOrSecond(a,
// b) = a < b ? a : b and MaxOrSecond(a, b) = a > b ? a : b (the second operand whenever one is not
// a number), Equal, Less, LessEqual, Greater, GreaterEqual, Or, And, Any and Select(mask, a, b) =
// mask ? a : b per lane. A lane type with kOscillatorLanes also provides 32-bit integer lanes I
// (LoadI, StoreI, SetI, AddI, SubI, AndI, XorI, ShiftRightI<n>, ShiftLeftI<n>, EqualI, GreaterI
// (signed), MinI, MaxI, SelectI, MultiplyI (low 32 bits), ToDouble) and GatherTable (a double per
// lane from a base and per-lane offsets). IndexChanged compares kLanes int32 cutoff indices with
// the last ones. Each arithmetic operation must be the single IEEE operation on every lane, never
// fused or reassociated.

#include "engine/Envelope.h"
#include "engine/NoiseGenerator.h"
#include "engine/Oscillator.h"
#include "engine/VoiceBatch.h"

#include <cstdint>

// The steps below are small pieces of one loop body; the compiler must see them whole to
// interleave independent voices.
#if defined(__GNUC__)
#define TARVO_KERNEL_INLINE inline __attribute__((always_inline))
#else
#define TARVO_KERNEL_INLINE inline
#endif

namespace tarvo {

// The kernels, one per instruction set; each is defined in its own translation unit and exists
// only where that instruction set can be compiled.
void RunBlockPortable(VoiceBatch::Block& block, int samples, double* left, double* right) noexcept;
void RunBlockSse2(VoiceBatch::Block& block, int samples, double* left, double* right) noexcept;
void RunBlockAvx2(VoiceBatch::Block& block, int samples, double* left, double* right) noexcept;

namespace {

namespace batch_kernel {

constexpr int kOff = 0, kBypass = 1, kLowpass = 2, kHighpass = 3, kBandpass = 4, kAllpass = 5,
              kPhaser = 6;

// Envelope::EnvelopeTick lane by lane. The ends of segments are rare: the lanes that reach one
// are finished one by one. While no lane is idle or in its attack (the usual case between note
// events), only the end of a fall needs checking.
template <class L> inline void EnvelopeStep(VoiceBatch::EnvelopeLanes& e, int at) noexcept {
    using V = typename L::V;
    using M = typename L::M;
    const V value = L::Load(e.value + at);
    const V next =
        L::Add(value, L::Mul(L::Sub(L::Load(e.target + at), value), L::Load(e.rate + at)));
    M ended;
    if (e.falling) {
        L::Store(e.previous + at, value);
        L::Store(e.value + at, next);
        ended = L::LessEqual(next, L::Set1(0.0));
    } else {
        const V stage = L::Load(e.stage + at);
        const M idle = L::Equal(stage, L::Set1(0.0));
        L::Store(e.previous + at, L::Select(idle, L::Load(e.previous + at), value));
        L::Store(e.value + at, L::Select(idle, value, next));
        ended =
            L::Or(L::And(L::Equal(stage, L::Set1(1.0)), L::GreaterEqual(next, L::Set1(1.0))),
                  L::And(L::GreaterEqual(stage, L::Set1(2.0)), L::LessEqual(next, L::Set1(0.0))));
    }
    if (!L::Any(ended))
        return;
    for (int j = at; j < at + L::kLanes; ++j) {
        if (e.stage[j] == 1.0 && e.value[j] >= 1.0) {
            e.value[j] = 1.0;
            e.stage[j] = 2.0;
            e.rate[j] = e.envelope[j]->DecayRate();
            e.target[j] = e.envelope[j]->SustainLevel();
        } else if (e.stage[j] >= 2.0 && e.value[j] <= 0.0) {
            e.value[j] = 0.0;
            e.stage[j] = 0.0;
            e.falling = false; // an idle lane from now on
        }
    }
}

// VoiceFilter::CutoffIndex lane by lane, with this sample's envelope values.
template <class L>
TARVO_KERNEL_INLINE void CutoffIndex(const VoiceBatch::FilterLanes& f,
                                     const VoiceBatch::EnvelopeLanes* env, int at,
                                     int32_t* index) noexcept {
    using V = typename L::V;
    // Each slot's product: a source that holds still was multiplied when the lanes were loaded.
    V term[3];
    for (int i = 0; i < 3; ++i) {
        term[i] = f.source[i] < 0
                      ? L::Load(f.product[i] + at)
                      : L::Mul(L::Load(env[f.source[i]].value + at), L::Load(f.amount[i] + at));
    }
    V cutoff = L::Add(L::Add(L::Add(term[0], L::Load(f.base + at)), term[1]), term[2]);
    // Pinned to +-1e9 as the serial code does it, a non-number to -1e9.
    cutoff = L::MaxOrSecond(L::MinOrSecond(L::Set1(1.0e9), cutoff), L::Set1(-1.0e9));
    L::StoreTruncated(index, cutoff);
}

// Which fields of a table entry a filter mode reads: r, G, H, K, then the chain gain of the
// mode (low, high, band, all-pass).
constexpr bool NeedsField(int mode, int field) {
    switch (field) {
    case 0:
        return true;
    case 1:
        return mode == kLowpass || mode == kBandpass;
    case 2:
        return mode == kHighpass || mode == kBandpass;
    case 3:
        return mode == kLowpass || mode == kHighpass || mode == kBandpass;
    case 4:
        return mode == kLowpass;
    case 5:
        return mode == kHighpass;
    case 6:
        return mode == kBandpass;
    default:
        return mode >= kAllpass;
    }
}

// Fresh coefficients for the lanes at `at`, from each lane's table entry at its new cutoff index:
// the arithmetic of VoiceFilter::ComputeCoefficients. Lanes whose index did not change get the
// coefficients they already hold, since those were computed from the same entry.
template <class L, int kMode>
TARVO_KERNEL_INLINE void Recompute(VoiceBatch::FilterLanes& f, int at,
                                   const int32_t* index) noexcept {
    using V = typename L::V;
    V field[8];
    if constexpr (L::kOscillatorLanes) {
        if (f.sharedTables) {
            // One table for all lanes: each field is gathered, with the index clamped to the
            // table as At clamps it.
            const auto i = L::LoadI(index);
            L::StoreI(f.last + at, i);
            const auto first = L::template ShiftLeftI<3>(
                L::MinI(L::MaxI(i, L::SetI(0)), L::SetI(FilterTables::kEntries - 1)));
            const double* base = reinterpret_cast<const double*>(&f.sharedTables->At(0));
            static_assert(sizeof(FilterTables::Entry) == 8 * sizeof(double));
            for (int k = 0; k < 8; ++k) {
                if (NeedsField(kMode, k))
                    field[k] = L::GatherTable(base, L::AddI(first, L::SetI(k)));
            }
        }
    }
    if (!L::kOscillatorLanes || !f.sharedTables) {
        // One entry per lane, turned into one vector per field.
        const FilterTables::Entry* e[L::kLanes];
        for (int j = 0; j < L::kLanes; ++j) {
            f.last[at + j] = index[j];
            e[j] = &f.tables[at + j]->At(index[j]);
        }
        L::LoadEntries(e, field);
    }
    const V r = field[0], lowGain = field[1], highGain = field[2], resoScale = field[3];
    const V one = L::Set1(1.0);
    const V resonance = L::Load(f.resonance + at);
    V g, k, w, norm;
    switch (kMode) {
    case kLowpass:
        g = lowGain;
        k = L::Mul(resoScale, resonance);
        w = field[4];
        norm = L::Div(one, L::Add(one, L::Mul(k, w)));
        break;
    case kHighpass:
        g = highGain;
        k = L::Mul(resoScale, resonance);
        w = field[5];
        norm = L::Div(one, L::Add(one, L::Mul(k, w)));
        break;
    case kBandpass:
        g = lowGain;
        L::Store(f.h + at, highGain);
        k = L::Mul(resoScale, resonance);
        w = field[6];
        norm = L::Div(one, L::Sub(one, L::Mul(k, w)));
        break;
    default: // Allpass, Phaser
        g = r;
        k = L::Mul(L::Set1(0.999), resonance);
        w = field[7];
        norm = L::Div(one, L::Add(one, L::Mul(k, w)));
        break;
    }
    L::Store(f.r + at, r);
    L::Store(f.g + at, g);
    L::Store(f.k + at, k);
    L::Store(f.w + at, w);
    L::Store(f.norm + at, norm);
}

// One sample of the filters in the lanes at `at`: VoiceFilter::FilterSample lane by lane.
template <class L, int kMode>
TARVO_KERNEL_INLINE typename L::V FilterStep(VoiceBatch::FilterLanes& f, int at,
                                             typename L::V input) noexcept {
    using V = typename L::V;
    if constexpr (kMode == kOff)
        return L::Set1(0.0);
    if constexpr (kMode == kBypass)
        return input;

    const V d = L::Load(f.offset + at);
    V s1 = L::Add(L::Load(f.s[0] + at), d);
    V s2 = L::Add(L::Load(f.s[1] + at), d);
    V s3 = L::Add(L::Load(f.s[2] + at), d);
    V s4 = L::Add(L::Load(f.s[3] + at), d);
    const V x = L::Add(input, d);

    const V g = L::Load(f.g + at);
    const V r = L::Load(f.r + at);
    const V k = L::Load(f.k + at);
    const V wx = L::Mul(L::Load(f.w + at), x);
    const V norm = L::Load(f.norm + at);
    V y;
    if constexpr (kMode == kBandpass) {
        const V h = L::Load(f.h + at);
        y = L::Mul(
            L::Add(L::Add(L::Mul(L::Add(L::Mul(L::Add(L::Mul(h, s1), s2), g), s3), h), s4), wx),
            norm);
    } else {
        y = L::Mul(
            L::Add(L::Add(L::Mul(L::Add(L::Mul(L::Add(L::Mul(g, s1), s2), g), s3), g), s4), wx),
            norm);
    }

    // Saturated feedback: the formula in every lane, then the clamps where m is beyond +-3.
    const V m = L::Mul(y, L::Set1(0.2));
    const V mm = L::Mul(m, m);
    const V curve = L::Div(L::Mul(L::Add(mm, L::Set1(27.0)), L::Mul(m, L::Set1(5.0))),
                           L::Add(L::Mul(mm, L::Set1(9.0)), L::Set1(27.0)));
    const V sat = L::Select(L::Less(m, L::Set1(-3.0)), L::Set1(-5.0),
                            L::Select(L::Greater(m, L::Set1(3.0)), L::Set1(5.0), curve));

    const auto low = [r](V gain, V a, V& s) {
        const V b = L::Add(L::Mul(gain, a), s);
        s = L::Sub(L::Mul(gain, a), L::Mul(r, b));
        return b;
    };
    const auto high = [r](V gain, V a, V& s) {
        const V b = L::Add(L::Mul(gain, a), s);
        s = L::Sub(L::Mul(L::Neg(gain), a), L::Mul(r, b));
        return b;
    };
    const auto allpass = [r](V a, V& s) {
        const V b = L::Add(L::Mul(r, a), s);
        s = L::Sub(a, L::Mul(r, b));
        return b;
    };
    switch (kMode) {
    case kLowpass:
        low(g, low(g, low(g, low(g, L::Sub(x, L::Mul(k, sat)), s1), s2), s3), s4);
        break;
    case kHighpass:
        high(g, high(g, high(g, high(g, L::Sub(x, L::Mul(k, sat)), s1), s2), s3), s4);
        break;
    case kBandpass: {
        const V h = L::Load(f.h + at);
        high(h, low(g, high(h, low(g, L::Add(x, L::Mul(k, sat)), s1), s2), s3), s4);
        break;
    }
    default: // Allpass, Phaser
        allpass(allpass(allpass(allpass(L::Sub(x, L::Mul(k, sat)), s1), s2), s3), s4);
        break;
    }
    L::Store(f.s[0] + at, s1);
    L::Store(f.s[1] + at, s2);
    L::Store(f.s[2] + at, s3);
    L::Store(f.s[3] + at, s4);
    if constexpr (kMode == kPhaser)
        return L::Add(y, x);
    return y;
}

// FilterStep for the filters' mode, chosen once per call so the step itself has no branches.
template <class L>
TARVO_KERNEL_INLINE typename L::V FilterStepIn(VoiceBatch::FilterLanes& f, int at,
                                               typename L::V input) noexcept {
    switch (f.mode) {
    case kOff:
        return FilterStep<L, kOff>(f, at, input);
    case kBypass:
        return FilterStep<L, kBypass>(f, at, input);
    case kLowpass:
        return FilterStep<L, kLowpass>(f, at, input);
    case kHighpass:
        return FilterStep<L, kHighpass>(f, at, input);
    case kBandpass:
        return FilterStep<L, kBandpass>(f, at, input);
    case kAllpass:
        return FilterStep<L, kAllpass>(f, at, input);
    default:
        return FilterStep<L, kPhaser>(f, at, input);
    }
}

// The coefficients of the lanes at `at` when any of their cutoff indices changed (the filter
// recomputes only on a change of its integer index).
template <class L>
TARVO_KERNEL_INLINE void UpdateCoefficients(VoiceBatch::FilterLanes& f, int at,
                                            const int32_t* index) noexcept {
    if (f.mode < kLowpass || !L::IndexChanged(index, f.last + at))
        return;
    switch (f.mode) {
    case kLowpass:
        Recompute<L, kLowpass>(f, at, index);
        break;
    case kHighpass:
        Recompute<L, kHighpass>(f, at, index);
        break;
    case kBandpass:
        Recompute<L, kBandpass>(f, at, index);
        break;
    default:
        Recompute<L, kAllpass>(f, at, index);
        break;
    }
}

// Oscillator::RenderOscSample lane by lane, for lane types with integer lanes and gathers.
// `syncIn` (all bits set where oscillator 1 wrapped) drives oscillator 2's sync; returns the
// wraps of this oscillator the same way.
template <class L>
TARVO_KERNEL_INLINE typename L::I
OscillatorStep(VoiceBatch::OscillatorLanes& o, const double* tableBase, int at, int syncMode,
               typename L::I syncIn, typename L::V& main, typename L::V& reduced) noexcept {
    using I = typename L::I;
    using V = typename L::V;
    constexpr uint32_t kMask = Oscillator::kPhaseMask;
    I p1 = L::LoadI(o.phase1 + at);
    I p2 = L::LoadI(o.phase2 + at);
    I reverse = L::LoadI(o.reverse + at);
    if (syncMode == Oscillator::kSyncSoft) {
        reverse = L::XorI(reverse, syncIn);
    } else if (syncMode == Oscillator::kSyncHard) {
        p2 = L::SelectI(syncIn, L::AndI(L::SubI(p2, p1), L::SetI(kMask)), p2);
        p1 = L::SelectI(syncIn, L::SetI(0), p1);
    }
    const I i1 = L::template ShiftRightI<16>(p1), i2 = L::template ShiftRightI<16>(p2);
    const I tableA = L::LoadI(o.tableA + at), tableB = L::LoadI(o.tableB + at);
    const V mix = L::Load(o.mix + at);
    main = L::Add(L::GatherTable(tableBase, L::AddI(tableA, i1)),
                  L::Mul(mix, L::GatherTable(tableBase, L::AddI(tableA, i2))));
    reduced = L::Add(L::GatherTable(tableBase, L::AddI(tableB, i1)),
                     L::Mul(mix, L::GatherTable(tableBase, L::AddI(tableB, i2))));

    // Forwards: the sum wraps modulo 2^32 as in the serial code; at or above one cycle it is
    // masked and oscillator 1 has wrapped. Backwards: wrapped when the increment exceeds the
    // phase (unsigned comparison, by flipping the sign bits for a signed one).
    const I increment = L::LoadI(o.increment + at);
    const I mask = L::SetI(kMask);
    const I ahead = L::AddI(p1, increment);
    const I wrappedAhead =
        L::XorI(L::EqualI(L::template ShiftRightI<28>(ahead), L::SetI(0)), L::SetI(~0u));
    if (o.forward && syncMode != Oscillator::kSyncSoft) {
        // No lane runs backwards, and none will in this run.
        L::StoreI(o.phase1 + at, L::AndI(ahead, mask));
        L::StoreI(o.phase2 + at, L::AndI(L::AddI(p2, increment), mask));
        return wrappedAhead;
    }
    const I sign = L::SetI(0x80000000u);
    const I wrappedBack = L::GreaterI(L::XorI(increment, sign), L::XorI(p1, sign));
    p1 = L::SelectI(reverse, L::AndI(L::SubI(p1, increment), mask), L::AndI(ahead, mask));
    p2 = L::SelectI(reverse, L::AndI(L::SubI(p2, increment), mask),
                    L::AndI(L::AddI(p2, increment), mask));
    L::StoreI(o.phase1 + at, p1);
    L::StoreI(o.phase2 + at, p2);
    L::StoreI(o.reverse + at, reverse);
    return L::SelectI(reverse, wrappedBack, wrappedAhead);
}

// One sample of every voice of the block: Voice::VoiceRenderSample lane by lane, each voice's
// contribution stored for the sum in voice order. The work goes stage by stage over all vectors
// of lanes: within a stage the vectors are independent, so their long dependency chains (the
// filters' above all) overlap in the processor instead of waiting on each other.
template <class L> inline void BlockSample(VoiceBatch::Block& b, int t) noexcept {
    using V = typename L::V;
    const int lanes = b.lanes;
    VoiceBatch::SampleLanes& x = b.sample;
    for (VoiceBatch::EnvelopeLanes& e : b.envelope) {
        for (int at = 0; at < lanes; at += L::kLanes)
            EnvelopeStep<L>(e, at);
    }

    for (int at = 0; at < lanes; at += L::kLanes) {
        V m1, r1, m2, r2, z;
        if constexpr (L::kOscillatorLanes) {
            const auto wrapped = OscillatorStep<L>(b.oscillatorLanes[0], b.tableBase, at,
                                                   Oscillator::kSyncOff, L::SetI(0), m1, r1);
            OscillatorStep<L>(b.oscillatorLanes[1], b.tableBase, at, b.syncMode, wrapped, m2, r2);
            // NoiseStream::Next lane by lane: the signed seed scaled, then one step.
            const auto seed = L::LoadI(b.noiseSeed + at);
            z = L::Mul(L::ToDouble(seed), L::Set1(NoiseGenerator::kScale));
            L::StoreI(b.noiseSeed + at, L::MultiplyI(seed, L::LoadI(b.noiseStep + at)));
        } else {
            m1 = L::Load(b.oscillator[0][t] + at);
            r1 = L::Load(b.oscillator[1][t] + at);
            m2 = L::Load(b.oscillator[2][t] + at);
            r2 = L::Load(b.oscillator[3][t] + at);
            z = L::Load(b.noise[t] + at);
        }

        // The mixer: an unused source has level 0 here, and adding its +-0 product leaves the
        // sum as it was, since a sum started at +0 is never -0.
        const auto level = [&](int i) { return L::Load(b.level[i] + at); };
        V in1 = L::Add(L::Set1(0.0), L::Mul(m1, level(0)));
        V in2 = L::Add(L::Set1(0.0), L::Mul(m1, level(1)));
        const V osc2 = L::Select(L::Greater(L::Load(b.reducedOsc2 + at), L::Set1(0.0)), r2, m2);
        in1 = L::Add(in1, L::Mul(osc2, level(2)));
        in2 = L::Add(in2, L::Mul(osc2, level(3)));
        const V ring = L::Mul(r2, r1);
        in1 = L::Add(in1, L::Mul(ring, level(4)));
        in2 = L::Add(in2, L::Mul(ring, level(5)));
        L::Store(x.in1 + at, L::Add(in1, L::Mul(z, level(6))));
        L::Store(x.in2 + at, L::Add(in2, L::Mul(z, level(7))));

        CutoffIndex<L>(b.filter[0], b.envelope, at, x.index[0] + at);
        CutoffIndex<L>(b.filter[1], b.envelope, at, x.index[1] + at);
    }

    for (int f = 0; f < 2; ++f) {
        for (int at = 0; at < lanes; at += L::kLanes)
            UpdateCoefficients<L>(b.filter[f], at, x.index[f] + at);
    }

    for (int at = 0; at < lanes; at += L::kLanes)
        L::Store(x.y1 + at, FilterStepIn<L>(b.filter[0], at, L::Load(x.in1 + at)));

    for (int at = 0; at < lanes; at += L::kLanes) {
        // Filter 1 feeds filter 2 only where its level is above 0.
        const V y1 = L::Load(x.y1 + at);
        const V in2 = L::Load(x.in2 + at);
        const V feed = L::Load(b.filter1To2 + at);
        const V input2 =
            L::Select(L::Greater(feed, L::Set1(0.0)), L::Add(L::Mul(feed, y1), in2), in2);
        L::Store(x.y2 + at, FilterStepIn<L>(b.filter[1], at, input2));
    }

    for (int at = 0; at < lanes; at += L::kLanes) {
        const V y1 = L::Load(x.y1 + at), y2 = L::Load(x.y2 + at);
        const V e = L::Load(b.envelope[0].value + at);
        L::Store(b.outLeft + at, L::Mul(L::Add(L::Mul(y2, L::Load(b.gain[1][0] + at)),
                                               L::Mul(y1, L::Load(b.gain[0][0] + at))),
                                        e));
        L::Store(b.outRight + at, L::Mul(L::Add(L::Mul(y2, L::Load(b.gain[1][1] + at)),
                                                L::Mul(y1, L::Load(b.gain[0][1] + at))),
                                         e));
    }
}

// Every lane of the block for `samples` samples, each sample's contributions added to left[t] and
// right[t] in voice order.
template <class L>
inline void RunBlock(VoiceBatch::Block& b, int samples, double* left, double* right) noexcept {
    for (int t = 0; t < samples; ++t) {
        BlockSample<L>(b, t);
        double l = left[t], r = right[t];
        for (int j = 0; j < b.voices; ++j) {
            l += b.outLeft[j];
            r += b.outRight[j];
        }
        left[t] = l;
        right[t] = r;
        if (b.flipOffsets) {
            for (VoiceBatch::FilterLanes& f : b.filter) {
                for (int at = 0; at < b.lanes; at += L::kLanes)
                    L::Store(f.offset + at, L::Neg(L::Load(f.offset + at)));
            }
        }
    }
}

} // namespace batch_kernel

} // namespace

} // namespace tarvo
