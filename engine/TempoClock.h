#pragma once
// The instrument's tempo clock: for each of the 20 note divisions a cycle length in samples and a
// countdown through the current cycle, locked to the host's quarter-note position while the
// transport plays and free-running on the last tempo while it is stopped. Tempo-synced LFOs read
// the countdowns at control rate. The clock also carries the instrument's control period, the
// other half of what an LFO needs from its owner.
//
// Threads: audio thread inside the block, or under the instance mutex (reset). No locks, no
// allocation.

#include "core/TimeInfo.h"

#include <cstdint>

namespace tarvo {

class TempoClock {
public:
    static constexpr int kDivisions = 20;
    // Cycle lengths in quarter notes, from "8/1" down to "1/32".
    static constexpr double kBeats[kDivisions] = {
        32.0,      24.0, 16.0, 12.0,      8.0, 6.0,   4.0,       3.0,  2.0,    1.5,
        4.0 / 3.0, 1.0,  0.75, 2.0 / 3.0, 0.5, 0.375, 1.0 / 3.0, 0.25, 0.1875, 0.125};

    // Takes the instrument's new sample rate for beat lengths and derives the control period
    // (one thousandth of the rate, truncated; 0 below 1000 Hz). Positions and counters run on.
    // A rate that is not positive and finite is ignored.
    void Reset(double sampleRate);

    // Once per block before any sample: tempo, cycle lengths, transport position and the
    // restart of every cycle when the transport jumps back or starts playing.
    void ClockBlockStart(const TimeInfo& time) noexcept;

    // Once per sample. Counters are derived on demand from the samples elapsed since each one
    // was last reloaded, so the per-sample work is one step and one comparison; only a sample
    // that reaches a reload point visits the divisions.
    void ClockSample() noexcept {
        position_ += 1.0;
        ++samples_;
        if (position_ >= earliestReload_) {
            ReloadDue();
        }
    }

    // Samples left in division k's current cycle (0 once it has run out before its reload).
    int64_t Counter(int k) const {
        const int64_t left = reloadValue_[k] - (samples_ - reloadSample_[k]);
        return left > 0 ? left : 0;
    }
    int64_t Period(int k) const { return period_[k]; }
    double PeriodExact(int k) const { return periodExact_[k]; }
    double NextReload(int k) const { return nextReload_[k]; }
    double Position() const { return position_; }
    double SamplesPerBeat() const { return samplesPerBeat_; }
    double SampleRate() const { return rate_; }
    // Samples per control tick; 0 until a reset with a rate of at least 1000 Hz.
    int ControlPeriod() const { return controlPeriod_; }

private:
    void ReloadDue() noexcept;
    void RestartAllCycles() noexcept;
    void FindEarliestReload() noexcept;

    double periodExact_[kDivisions] = {};
    double nextReload_[kDivisions] = {};
    int64_t period_[kDivisions] = {};
    int64_t reloadValue_[kDivisions] = {};  // counter value at the last reload
    int64_t reloadSample_[kDivisions] = {}; // samples_ at the last reload
    int64_t samples_ = 0;                   // ClockSample calls so far
    double earliestReload_ = 0.0;           // smallest next reload, +inf when none
    double position_ = 0.0;
    double rate_ = 44100.0;
    double samplesPerBeat_ = 0.0;
    double lastQuarterPosition_ = -1.0;
    int controlPeriod_ = 0;
    bool playing_ = false;
};

} // namespace tarvo
