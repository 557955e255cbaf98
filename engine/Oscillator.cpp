#include "engine/Oscillator.h"

#include "engine/CrtRand.h"

#include <utility>

namespace tarvo {

namespace {

constexpr double kHalfCycle = 134217728.0;   // 2^27
constexpr double kQuarterCycle = 67108864.0; // 2^26
constexpr double kTableShrink = 0.7071067811865476;

// Truncation toward zero of the summed pitch, for any double: out-of-range sums (and the
// impossible non-number) land on the table ends that the lookup would clamp them to anyway.
PitchIndex TruncatedIndex(double pitch) {
    if (pitch >= PhaseIncrementTable::kEntries) {
        return kMaxPitchIndex;
    }
    return pitch > -1.0 ? static_cast<PitchIndex>(pitch) : 0;
}

} // namespace

Oscillator::Oscillator()
    : bank_(&WaveTableBank::Instance()), increments_(PhaseIncrementTable::ForRate(44100.0)) {
    RandomizePhase();
    SelectTables();
}

void Oscillator::Reset(std::shared_ptr<const PhaseIncrementTable> increments,
                       const double *pitchBend) {
    if (increments) {
        increments_ = std::move(increments);
    }
    pitchBend_ = pitchBend ? pitchBend : &kZeroSource;
    RandomizePhase();
    increment_ = 0;
    effectiveShape_ = 1.0;
    UpdateMix();
}

void Oscillator::RandomizePhase() {
    phase1_ = static_cast<uint32_t>(ProcessRand() & 0xfff) << 16;
    phase2_ = phase1_;
}

void Oscillator::SetWave(int wave) {
    wave_ = wave < kSawtooth ? kSawtooth : (wave > kTriangle ? kTriangle : wave);
    UpdateMix();
}

void Oscillator::SetPitch(int semitones) {
    pitch_ = semitones;
    pitchOffset_ = pitch_ * 128 + tune_;
}

void Oscillator::SetTune(int steps) {
    tune_ = steps;
    pitchOffset_ = pitch_ * 128 + tune_;
}

// T[i1] + mix * T[i2] equals each waveform's own formula bit for bit: T[i1] - T[i2] for Pulse is
// T[i1] + (-1) * T[i2] exactly, and likewise with -0.5 for SawPulse.
void Oscillator::UpdateMix() noexcept {
    switch (wave_) {
    case kPulse:
        mix_ = -1.0;
        break;
    case kSawPulse:
        mix_ = -0.5;
        break;
    case kTriangle:
        mix_ = effectiveShape_;
        break;
    default:
        mix_ = 0.5;
        break; // Sawtooth, Sine
    }
}

int Oscillator::TableForIncrement(int32_t increment) noexcept {
    double step = increment >> 16;
    int table = 0;
    // Stopping at the last table cannot change the result: every count beyond it maps there.
    while (step > 1.0 && table < WaveTableBank::kTables) {
        step = step * kTableShrink;
        ++table;
    }
    return table >= WaveTableBank::kTables ? WaveTableBank::kTables - 1 : table;
}

void Oscillator::SelectTables() noexcept {
    constexpr int kLast = WaveTableBank::kTables - 1;
    if (wave_ == kSine) {
        tableIndex_ = kLast; // the pure sine of the sawtooth set
        tableA_ = bank_->Saw(kLast).data();
        tableB_ = tableA_;
        return;
    }
    // The increment rarely changes between ticks; the search runs only when it does.
    if (increment_ != cachedIncrement_) {
        cachedIncrement_ = increment_;
        cachedTable_ = TableForIncrement(increment_);
    }
    tableIndex_ = cachedTable_;
    const int reduced = tableIndex_ < kLast ? tableIndex_ + 1 : kLast;
    if (wave_ == kTriangle) {
        tableA_ = bank_->Triangle(tableIndex_).data();
        tableB_ = bank_->Triangle(reduced).data();
    } else {
        tableA_ = bank_->Saw(tableIndex_).data();
        tableB_ = bank_->Saw(reduced).data();
    }
}

void Oscillator::UpdatePitchAndShape(double pitch) noexcept {
    const double sum = bendRange_ * *pitchBend_ + (pitchOffset_ + pitch) +
                       *fm1Source_ * fm1Amount_ + *fm2Source_ * fm2Amount_;
    increment_ = increments_->At(TruncatedIndex(sum));

    const double s = *shapeModSource_ * shapeModAmount_ + shape_;
    const double phase1 = phase1_;
    if (!(s >= 0.0)) {
        phase2_ = phase1_;
        effectiveShape_ = 0.0;
    } else if (s > 1.0) {
        // Pushed beyond full shape: only the triangle keeps an offset (a quarter cycle).
        phase2_ = wave_ == kTriangle ? static_cast<uint32_t>(phase1 + kQuarterCycle) & kPhaseMask
                                     : phase1_;
        effectiveShape_ = 1.0;
    } else {
        double offsetPhase;
        switch (wave_) {
        case kPulse:
        case kSawPulse:
            offsetPhase = (1.0 - s) * kHalfCycle + phase1;
            break;
        case kTriangle:
            offsetPhase = s * 0.5 * kHalfCycle + phase1;
            break;
        default:
            offsetPhase = s * kHalfCycle + phase1;
            break; // Sawtooth, Sine
        }
        phase2_ = static_cast<uint32_t>(offsetPhase) & kPhaseMask;
        effectiveShape_ = s;
    }
    UpdateMix();
    SelectTables();
}

} // namespace tarvo
