#pragma once
// One of the two filters of a voice: four first-order sections in transposed direct form II,
// closed by a global feedback path. The feedback is solved without delay on the linear part
// (the chain output is predicted from the section states and the input), then bent by a rational
// tanh-like curve that limits it to +-5 times the feedback amount, so the filter self-oscillates
// at high resonance without running away. The predicted output is the filter's output.
//
// Modes: Off (silence), Bypass (input unchanged), Lowpass and Highpass (four like sections),
// Bandpass (low, high, low, high, feedback added instead of subtracted), Allpass (four
// first-order all-passes) and Phaser (all-pass chain plus the dry input).
//
// Threads: FilterSample on the audio thread; setters and Reset under the instance mutex (Reset
// also takes the filter-table cache's lock, so never call it inside the audio path).

#include "engine/FilterTables.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>

namespace tarvo {

class VoiceFilter {
public:
    enum Mode : int {
        kOff,
        kBypass,
        kLowpass,
        kHighpass,
        kBandpass,
        kAllpass,
        kPhaser,
        kModeCount
    };
    static constexpr int kModSlots = 3;

    // Starts with the 44100 Hz tables, Off, and the states of a fresh filter.
    VoiceFilter();

    // Voice reset at a sample rate: switches to that rate's coefficient tables and recomputes
    // the coefficients at the next sample. The section states are kept, as they are across notes.
    void Reset(double sampleRate);

    // Mode change also clears the filter: states (0, 1, 0, -1), coefficients 0. The non-zero
    // states are deliberate: the first sample after a mode change carries a small transient.
    void SetMode(int mode);
    void SetResonance(double resonance); // 0..1
    // Cutoff modulation slot 0..2: amount in PitchIndex units per unit of source (the parameter
    // times 1536.2) and the source value (must outlive the filter; null selects constant 0).
    void SetCutoffModAmount(int slot, double amount);
    void SetCutoffModSource(int slot, const double* source);
    // Base cutoff PitchIndex, written at every control tick from the instrument's glided cutoff.
    void SetBase(double pitchIndex) { base_ = pitchIndex; }

    // Once per sample while the voice is active.
    inline double FilterSample(double input) noexcept;

    // The cutoff index of this sample: the base plus the modulation, truncated. Sums far outside
    // the tables (or NaN) are pinned first; they read the nearest table end either way.
    int32_t CutoffIndex() const noexcept {
        double cutoff =
            *source_[0] * amount_[0] + base_ + *source_[1] * amount_[1] + *source_[2] * amount_[2];
        cutoff = cutoff > -1.0e9 ? (cutoff < 1.0e9 ? cutoff : 1.0e9) : -1.0e9;
        return static_cast<int32_t>(cutoff);
    }
    // Whether FilterSample runs the sections (and takes its turn of the denormal offset).
    bool Filtering() const { return mode_ >= kLowpass; }

    // The process-wide sign of the next denormal offset. The voice batch takes the sign once per
    // run of samples, works out every filter's turn itself, and leaves the sign the serial calls
    // would have left; tests set it to compare two renders.
    static bool OffsetNegative() { return offsetNegative_.load(std::memory_order_relaxed); }
    static void SetOffsetNegative(bool negative) {
        offsetNegative_.store(negative, std::memory_order_relaxed);
    }

    int Mode() const { return mode_; }
    double SampleRate() const { return tables_->SampleRate(); }

    // Coefficients and states, for tests and diagnostics.
    struct Coefficients {
        double g, h, r, k, w, norm;
    };
    Coefficients CurrentCoefficients() const { return {g_, h_, r_, k_, w_, norm_}; }
    int32_t LastIndex() const { return lastIndex_; }
    double State(int i) const { return s_[i]; }

private:
    friend class VoiceBatch; // runs the sections of several filters side by side

    static constexpr double kDenormalOffset = 1e-13;
    static constexpr int32_t kNoIndex = INT32_MIN; // no modulated cutoff truncates to this
    static constexpr double kZeroSource = 0.0;

    void ClearStates();
    void ComputeCoefficients(int32_t index) noexcept;

    // The alternating +-1e-13 added to the states and the input keeps them out of the denormal
    // range without a DC shift. One sign is shared by every filter in the process and flips at
    // each filtered sample; an atomic keeps concurrent instances free of data races.
    static inline std::atomic<bool> offsetNegative_{false};

    std::shared_ptr<const FilterTables> tables_;
    const double* source_[kModSlots] = {&kZeroSource, &kZeroSource, &kZeroSource};
    double amount_[kModSlots] = {};
    double base_ = 0.0;
    double resonance_ = 0.0;
    double s_[4] = {};
    double g_ = 0.0, h_ = 0.0, r_ = 0.0, k_ = 0.0, w_ = 0.0, norm_ = 0.0;
    int32_t lastIndex_ = kNoIndex;
    int mode_ = kOff;
};

double VoiceFilter::FilterSample(double input) noexcept {
    if (mode_ < kLowpass) {
        return mode_ == kBypass ? input : 0.0;
    }
    const bool negative = offsetNegative_.load(std::memory_order_relaxed);
    offsetNegative_.store(!negative, std::memory_order_relaxed);
    const double d = negative ? -kDenormalOffset : kDenormalOffset;
    double s1 = s_[0] + d, s2 = s_[1] + d, s3 = s_[2] + d, s4 = s_[3] + d;
    const double x = input + d;

    const int32_t index = CutoffIndex();
    if (index != lastIndex_) {
        ComputeCoefficients(index);
    }

    const double g = g_, r = r_, k = k_;
    double y;
    if (mode_ == kBandpass) {
        const double h = h_;
        y = (((h * s1 + s2) * g + s3) * h + s4 + w_ * x) * norm_;
    } else {
        y = (((g * s1 + s2) * g + s3) * g + s4 + w_ * x) * norm_;
    }

    // Saturated feedback: a rational tanh-like curve reaching +-5 at m = +-3, flat beyond.
    const double m = y * 0.2;
    double sat;
    if (m < -3.0) {
        sat = -5.0;
    } else if (m > 3.0) {
        sat = 5.0;
    } else {
        sat = (m * m + 27.0) * (m * 5.0) / (m * m * 9.0 + 27.0);
    }

    // One section with state s and input a; each returns its output b and updates s.
    const auto lowSection = [r](double gain, double a, double& s) {
        const double b = gain * a + s;
        s = gain * a - r * b;
        return b;
    };
    const auto highSection = [r](double gain, double a, double& s) {
        const double b = gain * a + s;
        s = -gain * a - r * b;
        return b;
    };
    const auto allpassSection = [r](double a, double& s) {
        const double b = r * a + s;
        s = a - r * b;
        return b;
    };

    switch (mode_) {
    case kLowpass:
        lowSection(g, lowSection(g, lowSection(g, lowSection(g, x - k * sat, s1), s2), s3), s4);
        break;
    case kHighpass:
        highSection(g, highSection(g, highSection(g, highSection(g, x - k * sat, s1), s2), s3), s4);
        break;
    case kBandpass:
        highSection(h_, lowSection(g, highSection(h_, lowSection(g, x + k * sat, s1), s2), s3), s4);
        break;
    default: // Allpass, Phaser
        allpassSection(allpassSection(allpassSection(allpassSection(x - k * sat, s1), s2), s3), s4);
        break;
    }
    s_[0] = s1;
    s_[1] = s2;
    s_[2] = s3;
    s_[3] = s4;
    return mode_ == kPhaser ? y + x : y;
}

} // namespace tarvo
