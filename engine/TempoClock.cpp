#include "engine/TempoClock.h"

#include <cmath>
#include <limits>

namespace tarvo {

namespace {

// Cycle lengths stay far inside int64 even for absurd host tempos; beyond that the clock simply
// never reaches its next reload.
constexpr double kMaxCycleSamples = 4.0e18;

int64_t RoundedCycleLength(double periodExact) noexcept {
    const double rounded = std::floor(periodExact + 0.5);
    if (!(rounded > 0.0)) {
        return 0; // also NaN
    }
    return rounded < kMaxCycleSamples ? static_cast<int64_t>(rounded)
                                      : static_cast<int64_t>(kMaxCycleSamples);
}

} // namespace

void TempoClock::Reset(double sampleRate) {
    if (!std::isfinite(sampleRate) || sampleRate <= 0.0) {
        return;
    }
    rate_ = sampleRate;
    // Integer division of the truncated rate: 44 samples at 44100 Hz, 0 below 1000 Hz.
    const double whole =
        std::trunc(sampleRate) < 2147483647.0 ? std::trunc(sampleRate) : 2147483647.0;
    controlPeriod_ = static_cast<int>(whole) / 1000;
}

void TempoClock::ClockBlockStart(const TimeInfo& time) noexcept {
    double tempo = std::round(time.tempo * 1000.0) * 0.001;
    if (!(tempo > 0.0) || !std::isfinite(tempo)) {
        tempo = 120.0;
    }
    samplesPerBeat_ = 60.0 / tempo * rate_;
    for (int k = 0; k < kDivisions; ++k) {
        periodExact_[k] = kBeats[k] * samplesPerBeat_;
        period_[k] = RoundedCycleLength(periodExact_[k]);
    }

    if (time.playing) {
        position_ = time.samplePosition >= 0.0 ? time.quarterPosition * samplesPerBeat_
                                               : time.samplePosition;
    }

    if (time.quarterPosition != lastQuarterPosition_) {
        if (time.quarterPosition < lastQuarterPosition_) {
            position_ = 0.0;
            RestartAllCycles();
        }
        for (int k = 0; k < kDivisions; ++k) {
            const double exact = periodExact_[k];
            if (!(exact > 0.0)) {
                nextReload_[k] = position_; // no usable cycle length: reload on the next sample
                continue;
            }
            double reload = std::floor(position_ / exact) * exact;
            if (reload < position_) {
                reload += exact;
            }
            nextReload_[k] = reload;
        }
        lastQuarterPosition_ = time.quarterPosition;
    }

    if (time.playing != playing_) {
        playing_ = time.playing;
        if (playing_) {
            position_ = 0.0;
            RestartAllCycles();
        }
    }
    FindEarliestReload();
}

void TempoClock::ReloadDue() noexcept {
    for (int k = 0; k < kDivisions; ++k) {
        if (position_ >= nextReload_[k]) {
            nextReload_[k] = position_ + periodExact_[k];
            reloadValue_[k] = period_[k];
            reloadSample_[k] = samples_;
        }
    }
    FindEarliestReload();
}

void TempoClock::RestartAllCycles() noexcept {
    for (int k = 0; k < kDivisions; ++k) {
        reloadValue_[k] = period_[k];
        reloadSample_[k] = samples_;
    }
}

void TempoClock::FindEarliestReload() noexcept {
    // A NaN reload point (from a NaN host position) never compares true, as in a per-division
    // check, so it is left out of the minimum.
    double earliest = std::numeric_limits<double>::infinity();
    for (double reload : nextReload_) {
        if (reload < earliest) {
            earliest = reload;
        }
    }
    earliestReload_ = earliest;
}

} // namespace tarvo
