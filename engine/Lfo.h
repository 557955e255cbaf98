#pragma once
// One voice LFO, run at control rate. Every waveform is derived from one ramp b that rises from
// -1 to +1 while a position counts down through the cycle. Free-running, the cycle length is a
// whole number of control ticks; tempo-synced, position and length are read from the
// instrument's TempoClock (in samples, scaled by twice the control period so that short cycles
// keep a fine-grained ramp).
//
// Threads: audio thread (ticks, note-on) or under the instance mutex (parameter changes, reset).
// No locks, no allocation.

#include <cstdint>

namespace tarvo {

class TempoClock;

class Lfo {
public:
    enum Wave : int { kSine, kSquare, kSawDown, kSawUp, kSampleHold, kThreeStep, kWaveCount };

    // The instrument's clock supplies tempo-synced cycles and the control period. Until attached,
    // a synced LFO behaves as if the control period were 0 (its ramp rests at 0).
    void Attach(const TempoClock* clock) { clock_ = clock; }

    // Voice reset: output, cycle position and held value return to 0; the cycle length stays.
    void Reset();

    void SetWave(int wave);
    void SetRetrigger(bool on) { retrigger_ = on; }
    // Amplitude modulation: amount -1..1 applied to a unipolar source (see ModulationFactor).
    void SetModAmount(double amount) { modAmount_ = amount; }
    // `source` must outlive the LFO; null selects a constant 0.
    void SetModSource(const double* source);
    // Frequency as the knob position x = (Hz / 100)^(1/4): sets the free cycle length (1000/Hz
    // ticks) and the tempo division (x spread over the 20 divisions). 0 Hz gives a cycle length
    // of 0, which leaves the ramp at 0.
    void SetFrequency(double knobPosition);
    // Sync switch (value >= 0.5 is on); off returns to the free cycle length, keeping the phase.
    void SetSync(double value);

    // Note-on: take the sample-and-hold value drawn by the voice and, when retriggering, restart
    // the cycle (the next tick outputs the end of the ramp, then the cycle starts at -1).
    void NoteOn(double heldValue) noexcept;

    // Once per control tick.
    void LfoTick() noexcept;

    // New cycle length in ticks; the position moves with it so the phase is kept.
    void LfoSetPeriod(int64_t newPeriod) noexcept;

    double Value() const { return value_; }
    double Positive() const { return positive_; }
    // Modulation inputs hold these addresses; they stay valid for the LFO's lifetime.
    const double* ValueSource() const { return &value_; }
    const double* PositiveSource() const { return &positive_; }

    bool Retrigger() const { return retrigger_; }
    bool Synced() const { return synced_; }
    int64_t Period() const { return period_; }
    int64_t FreePeriod() const { return freePeriod_; }
    int Division() const { return division_; }
    int64_t Position() const { return position_; }
    double Held() const { return held_; }

    // 1 + m with m = a*s for a < 0 and (s - 1)*a otherwise: a = 1 follows the source, a = -1
    // gives 1 - s, a = 0 gives 1.
    static double ModulationFactor(double amount, double source) {
        const double m = amount < 0.0 ? amount * source : (source - 1.0) * amount;
        return m + 1.0;
    }

    // Next value of the process-wide sample-and-hold generator (multiplicative congruential,
    // seed * 16807 modulo 2^32, read as a signed 32-bit number, scaled into -1..1).
    static double NextRandom() noexcept;

private:
    static constexpr double kZeroSource = 0.0;

    const TempoClock* clock_ = nullptr;
    const double* modSource_ = &kZeroSource;
    double value_ = 0.0;
    double positive_ = 0.0;
    double inverse_ = 0.0; // 1/(period - 1); only read while the period is at least 2
    double held_ = 0.0;
    double previousRamp_ = 0.0;
    double modAmount_ = 0.0;
    int64_t period_ = 1;
    int64_t freePeriod_ = 1;
    int64_t position_ = 0;
    int division_ = 9;
    int wave_ = kSine;
    bool synced_ = false;
    bool retrigger_ = false;
};

} // namespace tarvo
