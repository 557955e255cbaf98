#pragma once
// The filter kernel of the voice batch, written once over a lane type and compiled once per
// instruction set: each kernel's translation unit defines its lane type and instantiates
// RunFilterBlock with it. Everything here has internal linkage, so a kernel compiled for AVX2
// never lends its code to another translation unit.
//
// A lane type L provides: kLanes; a vector type V and a mask type M; Load and Store (unaligned),
// Set1, Gather (one double per lane through pointers), Add, Sub, Mul, Div, Neg (sign flip),
// Less, Greater and Select(mask, a, b) = mask ? a : b per lane. Each arithmetic operation must be
// the single IEEE operation on every lane, never fused or reassociated.

#include "engine/VoiceBatch.h"

#include <cstdint>

namespace tarvo {

// The kernels, one per instruction set; each is defined in its own translation unit and exists
// only where that instruction set can be compiled.
void RunFilterBlockPortable(VoiceBatch::Block& block, int samples) noexcept;
void RunFilterBlockSse2(VoiceBatch::Block& block, int samples) noexcept;
void RunFilterBlockAvx2(VoiceBatch::Block& block, int samples) noexcept;

namespace {

namespace batch_kernel {

constexpr int kOff = 0, kBypass = 1, kLowpass = 2, kHighpass = 3, kBandpass = 4, kAllpass = 5,
              kPhaser = 6;

// Fresh coefficients for the lanes at `at`, from each lane's table entry at its new cutoff index:
// the arithmetic of VoiceFilter::ComputeCoefficients. Lanes whose index did not change get the
// coefficients they already hold, since those were computed from the same entry.
template <class L>
inline void Recompute(int mode, VoiceBatch::FilterLanes& f, int at, const int32_t* index) noexcept {
    using V = typename L::V;
    const FilterTables::Entry* e[L::kLanes];
    for (int j = 0; j < L::kLanes; ++j) {
        f.last[at + j] = index[j];
        e[j] = &f.tables[at + j]->At(index[j]);
    }
    const double* p[L::kLanes];
    const auto gather = [&](auto member) {
        for (int j = 0; j < L::kLanes; ++j)
            p[j] = &(e[j]->*member);
        return L::Gather(p);
    };
    const V one = L::Set1(1.0);
    const V resonance = L::Load(f.resonance + at);
    const V r = gather(&FilterTables::Entry::r);
    V g, k, w, norm;
    switch (mode) {
    case kLowpass:
        g = gather(&FilterTables::Entry::lowGain);
        k = L::Mul(gather(&FilterTables::Entry::resoScale), resonance);
        w = gather(&FilterTables::Entry::chainLow);
        norm = L::Div(one, L::Add(one, L::Mul(k, w)));
        break;
    case kHighpass:
        g = gather(&FilterTables::Entry::highGain);
        k = L::Mul(gather(&FilterTables::Entry::resoScale), resonance);
        w = gather(&FilterTables::Entry::chainHigh);
        norm = L::Div(one, L::Add(one, L::Mul(k, w)));
        break;
    case kBandpass:
        g = gather(&FilterTables::Entry::lowGain);
        L::Store(f.h + at, gather(&FilterTables::Entry::highGain));
        k = L::Mul(gather(&FilterTables::Entry::resoScale), resonance);
        w = gather(&FilterTables::Entry::chainBand);
        norm = L::Div(one, L::Sub(one, L::Mul(k, w)));
        break;
    default: // Allpass, Phaser
        g = r;
        k = L::Mul(L::Set1(0.999), resonance);
        w = gather(&FilterTables::Entry::chainAllpass);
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
template <class L>
inline typename L::V FilterStep(int mode, VoiceBatch::FilterLanes& f, int at, typename L::V input,
                                const int32_t* index) noexcept {
    using V = typename L::V;
    if (mode < kLowpass)
        return mode == kBypass ? input : L::Set1(0.0);

    const V d = L::Load(f.offset + at);
    V s1 = L::Add(L::Load(f.s[0] + at), d);
    V s2 = L::Add(L::Load(f.s[1] + at), d);
    V s3 = L::Add(L::Load(f.s[2] + at), d);
    V s4 = L::Add(L::Load(f.s[3] + at), d);
    const V x = L::Add(input, d);

    bool changed = false;
    for (int j = 0; j < L::kLanes; ++j)
        changed |= index[j] != f.last[at + j];
    if (changed)
        Recompute<L>(mode, f, at, index);

    const V g = L::Load(f.g + at);
    const V r = L::Load(f.r + at);
    const V k = L::Load(f.k + at);
    const V wx = L::Mul(L::Load(f.w + at), x);
    const V norm = L::Load(f.norm + at);
    V y;
    if (mode == kBandpass) {
        const V h = L::Load(f.h + at);
        y = L::Mul(L::Add(L::Add(L::Mul(L::Add(L::Mul(L::Add(L::Mul(h, s1), s2), g), s3), h), s4),
                          wx),
                   norm);
    } else {
        y = L::Mul(L::Add(L::Add(L::Mul(L::Add(L::Mul(L::Add(L::Mul(g, s1), s2), g), s3), g), s4),
                          wx),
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
    switch (mode) {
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
    return mode == kPhaser ? L::Add(y, x) : y;
}

// Both filters and the output gains of every lane of the block for `samples` samples; each
// sample takes all vectors of lanes before the next, so independent voices fill the pipeline.
template <class L> inline void RunFilterBlock(VoiceBatch::Block& b, int samples) noexcept {
    using V = typename L::V;
    const int mode1 = b.mode[0], mode2 = b.mode[1];
    for (int t = 0; t < samples; ++t) {
        for (int at = 0; at < b.lanes; at += L::kLanes) {
            const V y1 =
                FilterStep<L>(mode1, b.filter[0], at, L::Load(b.in1[t] + at), b.cutoff[0][t] + at);
            // Filter 1 feeds filter 2 only where its level is above 0.
            const V level = L::Load(b.filter1To2 + at);
            const V in2 = L::Load(b.in2[t] + at);
            const V feed = L::Select(L::Greater(level, L::Set1(0.0)),
                                     L::Add(L::Mul(level, y1), in2), in2);
            const V y2 = FilterStep<L>(mode2, b.filter[1], at, feed, b.cutoff[1][t] + at);
            const V e = L::Load(b.amp[t] + at);
            L::Store(b.outLeft[t] + at,
                     L::Mul(L::Add(L::Mul(y2, L::Load(b.gain[1][0] + at)),
                                   L::Mul(y1, L::Load(b.gain[0][0] + at))),
                            e));
            L::Store(b.outRight[t] + at,
                     L::Mul(L::Add(L::Mul(y2, L::Load(b.gain[1][1] + at)),
                                   L::Mul(y1, L::Load(b.gain[0][1] + at))),
                            e));
        }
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
