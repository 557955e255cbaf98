#include "engine/Lfo.h"

#include "engine/TempoClock.h"

#include <atomic>
#include <cmath>

namespace tarvo {

namespace {

// Shared by every LFO in the process. Two instances on different audio threads may interleave
// their draws; a lost update only repeats a value, so plain atomic loads and stores suffice.
std::atomic<uint32_t> gRandomSeed{1};

double InverseOfSpan(int64_t period) {
    // The ramp divides by period - 1 only for periods of 2 and more.
    return period > 1 ? 1.0 / static_cast<double>(period - 1) : 0.0;
}

// Clock samples times twice the control period. Lengths beyond 2^53 (only from absurd host
// rates or tempos) saturate, which keeps the product in range and the ramp arithmetic exact.
int64_t ScaledSamples(int64_t samples, int64_t scale) {
    constexpr int64_t kLimit = int64_t{1} << 53;
    return scale > 0 && samples > kLimit / scale ? kLimit : samples * scale;
}

} // namespace

double Lfo::NextRandom() noexcept {
    const uint32_t seed = gRandomSeed.load(std::memory_order_relaxed) * 16807u;
    gRandomSeed.store(seed, std::memory_order_relaxed);
    return static_cast<double>(static_cast<int32_t>(seed)) * 4.6566129e-10;
}

void Lfo::Reset() {
    value_ = 0.0;
    positive_ = 0.0;
    position_ = 0;
    held_ = 0.0;
}

void Lfo::SetWave(int wave) {
    wave_ = wave >= 0 && wave < kWaveCount ? wave : kSine;
}

void Lfo::SetModSource(const double* source) {
    modSource_ = source ? source : &kZeroSource;
}

void Lfo::SetFrequency(double x) {
    const double hz = x * x * 100.0 * (x * x);
    // 1000/Hz ticks; a cycle too long to count (0 Hz, NaN) becomes 0, which rests the ramp at 0.
    const double ticks = hz > 0.0 ? 1000.0 / hz : 0.0;
    freePeriod_ = ticks < 2147483648.0 ? static_cast<int64_t>(ticks) : 0;

    const double division = std::floor(x * 19.0 + 0.5);
    division_ = division >= 0.0 ? (division <= 19.0 ? static_cast<int>(division) : 19) : 0;

    if (!synced_) {
        LfoSetPeriod(freePeriod_);
    }
}

void Lfo::SetSync(double value) {
    synced_ = value >= 0.5;
    if (!synced_) {
        LfoSetPeriod(freePeriod_);
    }
}

void Lfo::NoteOn(double heldValue) noexcept {
    held_ = heldValue;
    if (retrigger_) {
        position_ = 0;
    }
}

void Lfo::LfoSetPeriod(int64_t newPeriod) noexcept {
    // A position from a cycle of length 0 (0 Hz) carries no phase to keep.
    if (newPeriod > 0 && period_ > 0 && position_ < period_) {
        position_ =
            static_cast<int64_t>(static_cast<double>(newPeriod) / static_cast<double>(period_) *
                                 static_cast<double>(position_));
    } else {
        position_ = 0;
    }
    period_ = newPeriod;
    inverse_ = InverseOfSpan(newPeriod);
}

void Lfo::LfoTick() noexcept {
    if (synced_) {
        const int64_t scale = clock_ ? static_cast<int64_t>(clock_->ControlPeriod()) * 2 : 0;
        position_ = clock_ ? ScaledSamples(clock_->Counter(division_), scale) : 0;
        period_ = clock_ ? ScaledSamples(clock_->Period(division_), scale) : 0;
        inverse_ = InverseOfSpan(period_);
    }
    if (position_ >= period_) {
        position_ = 0;
    }
    const double b = period_ < 2 ? 0.0 : 1.0 - static_cast<double>(2 * position_) * inverse_;

    double raw = 0.0;
    switch (wave_) {
    case kSine:
        raw = 0.5 * std::sin((b + 1.0) * 3.141592653589793);
        break;
    case kSquare:
        raw = b < 0.0 ? 1.0 : -1.0;
        break;
    case kSawDown:
        raw = -b;
        break;
    case kSawUp:
        raw = b;
        break;
    case kSampleHold:
        if (previousRamp_ > b) { // the ramp wrapped
            held_ = NextRandom();
        }
        raw = held_;
        previousRamp_ = b;
        break;
    default: // three steps: +1, 0, -1 across the cycle
        raw = b > 0.33333 ? -1.0 : (b > -0.33333 ? 0.0 : 1.0);
        break;
    }

    const double f = ModulationFactor(modAmount_, *modSource_);
    position_ -= 1;
    value_ = f * raw;
    positive_ = (f * raw + 1.0) * f * 0.5;
    if (position_ < 0) {
        position_ = synced_ ? 0 : period_ - 1;
    }
}

} // namespace tarvo
