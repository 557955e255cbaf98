#pragma once
// One voice envelope: attack, decay/sustain and release as one-pole segments that chase a target
// beyond their end point (10/9 going up, -1/9 going down), so each segment ends in finite time
// instead of creeping towards its level forever. Envelope 1 of a voice is its amplifier and
// decides when the voice is active.
//
// Threads: everything runs on the audio thread or under the instance mutex (parameter changes,
// reset); nothing here locks or allocates.

namespace tarvo {

class Envelope {
public:
    enum Stage : int { kIdle = 0, kAttack = 1, kDecay = 2, kRelease = 3 };

    // Voice reset: silent and idle; segment speeds follow the new rate from the next segment on.
    // A rate that is not positive and finite leaves the previous rate in force.
    void Reset(double sampleRate);

    // Parameter changes, each 0..1. A change reaches a segment already running only when it is
    // that segment's own parameter; the sustain level is always stored for the next decay.
    void SetAttack(double p);
    void SetDecay(double p);
    void SetSustain(double level);
    void SetRelease(double p);
    // "Single": a new note during attack or decay/sustain continues the running envelope.
    void SetSingleTrigger(bool on) { singleTrigger_ = on; }

    // Note-on: restart the attack from the current level (no reset to 0).
    void EnvelopeTrigger() noexcept;
    // Note-off, pedal release or all-notes-off; also sends an idle envelope through release.
    void EnvelopeRelease() noexcept;

    // Once per sample while the voice is active.
    void EnvelopeTick() noexcept {
        if (stage_ == kIdle) {
            return;
        }
        previous_ = value_;
        value_ = value_ + (target_ - value_) * rate_;
        if (stage_ == kAttack) {
            if (value_ >= 1.0) {
                value_ = 1.0;
                stage_ = kDecay;
                rate_ = RateFor(decay_);
                target_ = sustain_;
            }
        } else if (value_ <= 0.0) {
            value_ = 0.0;
            stage_ = kIdle;
        }
    }

    // Fraction of the remaining distance covered per sample for a time parameter p in 0..1:
    // 10^(2.3 - 4.5 p) per second, so an attack from 0 to 1 takes 5 ms at p = 0 and 158 s at 1.
    double RateFor(double p) const noexcept;

    double Value() const { return value_; }
    // Modulation inputs hold this address; it stays valid for the envelope's lifetime.
    const double* ValueSource() const { return &value_; }
    double Previous() const { return previous_; }
    int CurrentStage() const { return stage_; }
    double Target() const { return target_; }
    double Rate() const { return rate_; }
    // Where an attack that reached full level continues: the decay's rate and its target.
    double DecayRate() const noexcept { return RateFor(decay_); }
    double SustainLevel() const { return sustain_; }

private:
    friend class VoiceBatch; // ticks the values of several envelopes side by side

    static constexpr double kLn10 = 2.302585092994046;
    static constexpr double kAttackTarget = 1.1111111111111112;   // 10/9
    static constexpr double kReleaseTarget = -0.1111111111111111; // -1/9

    double value_ = 0.0;
    double previous_ = 0.0;
    double target_ = 0.0;
    double rate_ = 0.0;
    double unit_ =
        kLn10 / 1000.0; // ln(10) per sample; this placeholder holds until the first reset
    double attack_ = 0.0;
    double decay_ = 0.0;
    double sustain_ = 0.0;
    double release_ = 0.0;
    int stage_ = kIdle;
    bool singleTrigger_ = false;
};

} // namespace tarvo
