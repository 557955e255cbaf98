/*
 * Runs the envelope's stages through a stage, a target and a rate.
 */
#include "engine/Envelope.h"

#include <cmath>

namespace tarvo {

void Envelope::Reset(double sampleRate) {
    value_ = 0.0;
    stage_ = kIdle;
    if (std::isfinite(sampleRate) && sampleRate > 0.0) {
        // A rate that is not finite or not positive keeps the previous unit.
        unit_ = kLn10 / sampleRate;
    }
}

double Envelope::RateFor(double p) const noexcept {
    // With p = 0.5 at 44100 Hz: 10^0.05 ≈ 1.122, times ln10 / 44100 ≈ 5.86e-5.
    return std::pow(10.0, 2.3 - 4.5 * p) * unit_;
}

void Envelope::SetAttack(double p) {
    attack_ = p;
    // A change made during a stage takes effect at once.
    if (stage_ == kAttack) {
        rate_ = RateFor(attack_);
    }
}

void Envelope::SetDecay(double p) {
    decay_ = p;
    if (stage_ == kDecay) {
        rate_ = RateFor(decay_);
    }
}

void Envelope::SetSustain(double level) {
    sustain_ = level;
    if (stage_ == kDecay) {
        // A decay in progress moves toward the new sustain level.
        target_ = sustain_;
    }
}

void Envelope::SetRelease(double p) {
    release_ = p;
    if (stage_ == kRelease) {
        rate_ = RateFor(release_);
    }
}

void Envelope::EnvelopeTrigger() noexcept {
    // In single-trigger mode, a trigger during attack or decay does not restart the attack.
    if (!singleTrigger_ || stage_ == kIdle || stage_ == kRelease) {
        stage_ = kAttack;
        target_ = kAttackTarget;
        rate_ = RateFor(attack_);
    }
}

void Envelope::EnvelopeRelease() noexcept {
    stage_ = kRelease;
    target_ = kReleaseTarget;
    rate_ = RateFor(release_);
}

} // namespace tarvo
