/*
 * Sets up a voice filter and turns its cutoff index into per-mode coefficients for FilterSample.
 * Setters that change the tables, mode or resonance set lastIndex_ to kNoIndex, so the next sample
 * recomputes.
 */
#include "engine/VoiceFilter.h"

namespace tarvo {

VoiceFilter::VoiceFilter() : tables_(FilterTables::ForRate(44100.0)) {
    ClearStates();
}

void VoiceFilter::Reset(double sampleRate) {
    tables_ = FilterTables::ForRate(sampleRate);
    // The cached coefficients came from the old rate's tables. The states are kept.
    lastIndex_ = kNoIndex;
}

void VoiceFilter::SetMode(int mode) {
    // Any mode outside 0..kModeCount-1, such as -1 or 7, becomes Off.
    mode_ = mode >= 0 && mode < kModeCount ? mode : kOff;
    ClearStates();
}

void VoiceFilter::SetResonance(double resonance) {
    resonance_ = resonance;
    lastIndex_ = kNoIndex;
}

void VoiceFilter::SetCutoffModAmount(int slot, double amount) {
    if (slot >= 0 && slot < kModSlots) {
        amount_[slot] = amount;
    }
}

void VoiceFilter::SetCutoffModSource(int slot, const double* source) {
    if (slot >= 0 && slot < kModSlots) {
        // Null becomes the static zero, so CutoffIndex can dereference every slot unchecked.
        source_[slot] = source ? source : &kZeroSource;
    }
}

void VoiceFilter::ClearStates() {
    s_[0] = 0.0;
    s_[1] = 1.0;
    s_[2] = 0.0;
    s_[3] = -1.0;
    // h_ is set only by the band-pass case of ComputeCoefficients.
    g_ = h_ = r_ = k_ = w_ = norm_ = 0.0;
    lastIndex_ = kNoIndex;
}

void VoiceFilter::ComputeCoefficients(int32_t index) noexcept {
    lastIndex_ = index;
    const FilterTables::Entry& e = tables_->At(index);
    r_ = e.r;
    switch (mode_) {
    case kLowpass:
        g_ = e.lowGain;
        k_ = e.resoScale * resonance_;
        w_ = e.chainLow;
        // This factor solves the delay-free feedback. For example, k_*w_ = 0.5 gives norm_ ≈
        // 0.667.
        norm_ = 1.0 / (1.0 + k_ * w_);
        break;
    case kHighpass:
        g_ = e.highGain;
        k_ = e.resoScale * resonance_;
        w_ = e.chainHigh;
        norm_ = 1.0 / (1.0 + k_ * w_);
        break;
    case kBandpass:
        g_ = e.lowGain;
        h_ = e.highGain;
        k_ = e.resoScale * resonance_;
        w_ = e.chainBand;
        norm_ = 1.0 / (1.0 - k_ * w_); // the band-pass feeds back with a positive sign
        break;
    default: // Allpass, Phaser: no resonance scale
        g_ = e.r;
        // Resonance 1 gives k_ = 0.999.
        k_ = 0.999 * resonance_;
        w_ = e.chainAllpass;
        norm_ = 1.0 / (1.0 + k_ * w_);
        break;
    }
}

} // namespace tarvo
