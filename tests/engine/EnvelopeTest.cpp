/*
 * Checks the envelope by ticking it one sample at a time and watching `CurrentStage`, `Value`,
 * `Rate` and `Target`. The cases cover stage lengths, one-pole segment values, trigger handling in
 * normal and single-trigger mode, when each parameter setter reaches a running segment, and
 * rescaling on `Reset`. `Make` builds every envelope by calling `Reset` with the rate before the
 * four setters. `TicksInStage` measures how long a stage lasts, and tests copy an `Envelope` by
 * value to run several branches from one state.
 */
#include "engine/Envelope.h"

#include <gtest/gtest.h>

#include <cmath>

using tarvo::Envelope;

namespace {

// Natural log of 10; each expected per-sample rate is a power of ten times ln10 / rate.
constexpr double kLn10 = 2.302585092994046;

// Ticks until the envelope leaves `stage` (or gives up after `limit`).
long TicksInStage(Envelope& env, int stage, long limit) {
    // The count includes the tick that moves the envelope out of `stage`; if the stage never
    // changes, the result equals `limit`.
    long n = 0;
    while (env.CurrentStage() == stage && n < limit) {
        env.EnvelopeTick();
        ++n;
    }
    return n;
}

Envelope Make(double rate, double a, double d, double s, double r) {
    Envelope env;
    env.Reset(rate);
    env.SetAttack(a);
    env.SetDecay(d);
    env.SetSustain(s);
    env.SetRelease(r);
    return env;
}

} // namespace

TEST(Envelope, AttackAndReleaseTakeTenToThePowerOfFourPointFivePMinusTwoPointThreeSeconds) {
    struct Case {
        double rate, p;
    };
    const Case cases[] = {{44100, 0.0}, {96000, 0.0}, {44100, 0.25}, {48000, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, p = " << c.p);
        // Worked numbers: p = 0 at 44100 Hz gives 10^-2.3 ≈ 0.00501 s ≈ 221 samples, and p = 0.25
        // gives 10^-1.175 ≈ 0.0668 s ≈ 2947 samples; the tolerance is 1% plus one sample.
        const double expected = std::pow(10.0, 4.5 * c.p - 2.3) * c.rate; // samples
        // Sustain 1 with zero decay, so the release starts from exactly 1.0 and the attack and
        // release lengths can be compared with the same expected value.
        Envelope env = Make(c.rate, c.p, 0.0, 1.0, c.p);
        env.EnvelopeTrigger();
        const long attack = TicksInStage(env, Envelope::kAttack, 10000000);
        EXPECT_NEAR(attack, expected, expected * 0.01 + 1);
        EXPECT_EQ(env.Value(), 1.0);
        EXPECT_EQ(env.CurrentStage(), Envelope::kDecay);

        env.EnvelopeRelease();
        const long release = TicksInStage(env, Envelope::kRelease, 10000000);
        EXPECT_NEAR(release, expected, expected * 0.01 + 1);
        EXPECT_EQ(env.Value(), 0.0);
        EXPECT_EQ(env.CurrentStage(), Envelope::kIdle);
    }
}

TEST(Envelope, SegmentsFollowTheOnePoleFormula) {
    const double rate = 44100;
    Envelope env = Make(rate, 0.0, 0.4, 0.3, 0.2);
    // At p = 0 this is 10^2.3 · ln10 / 44100 ≈ 0.0104 per sample.
    const double attackRate = std::pow(10.0, 2.3) * (kLn10 / rate);
    EXPECT_EQ(env.RateFor(0.0), attackRate);

    env.EnvelopeTrigger();
    env.EnvelopeTick();
    // 1.111… is 10/9, the attack target, so one step from 0 moves the level by rate × 10/9;
    // `Previous` still holds the level from before the tick.
    EXPECT_EQ(env.Value(), 1.1111111111111112 * attackRate); // first step from silence
    EXPECT_EQ(env.Previous(), 0.0);

    TicksInStage(env, Envelope::kAttack, 100000);
    // Decay: the distance to the sustain level shrinks by (1 - rate) per sample.
    const double decayRate = std::pow(10.0, 2.3 - 4.5 * 0.4) * (kLn10 / rate);
    EXPECT_EQ(env.Rate(), decayRate);
    for (int n : {1, 100, 5000}) {
        // A fresh copy for each n, so every count starts from the first decay sample at level 1.0;
        // 0.7 is the distance from 1.0 to the sustain of 0.3.
        Envelope copy = env;
        for (int i = 0; i < n; ++i) {
            copy.EnvelopeTick();
        }
        EXPECT_NEAR(copy.Value(), 0.3 + 0.7 * std::pow(1.0 - decayRate, n), 1e-12) << n;
    }

    // Release from the current level towards -1/9.
    for (int i = 0; i < 1000; ++i) {
        env.EnvelopeTick();
    }
    const double level = env.Value();
    env.EnvelopeRelease();
    env.EnvelopeTick();
    const double releaseRate = std::pow(10.0, 2.3 - 4.5 * 0.2) * (kLn10 / rate);
    // One release step covers `releaseRate` of the distance from the current level to the target
    // of -1/9.
    EXPECT_EQ(env.Value(), level + (-0.1111111111111111 - level) * releaseRate);
}

TEST(Envelope, TriggerRestartsOrContinuesByModeAndStage) {
    struct Case {
        bool single;
        int stageBefore;
        int stageAfter;
    };
    // In normal mode a trigger always goes to attack. In single-trigger mode a running attack or
    // decay carries on, while idle and release restart the attack.
    const Case cases[] = {
        {false, Envelope::kIdle, Envelope::kAttack},
        {false, Envelope::kDecay, Envelope::kAttack},
        {false, Envelope::kRelease, Envelope::kAttack},
        {true, Envelope::kIdle, Envelope::kAttack},
        {true, Envelope::kAttack, Envelope::kAttack},
        {true, Envelope::kDecay, Envelope::kDecay},
        {true, Envelope::kRelease, Envelope::kAttack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "single " << c.single << " stage " << c.stageBefore);
        Envelope env = Make(44100, 0.1, 0.3, 0.5, 0.3);
        env.SetSingleTrigger(c.single);
        // Attack 0.1 lasts about 10^-1.85 s ≈ 623 samples, so 100 ticks leave the envelope still
        // in attack.
        if (c.stageBefore != Envelope::kIdle) {
            env.EnvelopeTrigger();
            for (int i = 0; i < 100; ++i) {
                env.EnvelopeTick();
            }
            if (c.stageBefore != Envelope::kAttack) {
                TicksInStage(env, Envelope::kAttack, 1000000);
            }
            if (c.stageBefore == Envelope::kRelease) {
                env.EnvelopeRelease();
                env.EnvelopeTick();
            }
        }
        ASSERT_EQ(env.CurrentStage(), c.stageBefore);
        const double level = env.Value();
        const double rate = env.Rate();

        env.EnvelopeTrigger();
        EXPECT_EQ(env.CurrentStage(), c.stageAfter);
        EXPECT_EQ(env.Value(), level); // the level is never reset
        // When the trigger restarts the attack, it starts from the current level, not from zero,
        // and heads again for the 10/9 target.
        if (c.stageAfter == c.stageBefore && c.single) {
            EXPECT_EQ(env.Rate(), rate); // legato: the running segment goes on unchanged
        } else {
            EXPECT_EQ(env.Rate(), env.RateFor(0.1));
            EXPECT_EQ(env.Target(), 1.1111111111111112);
        }
    }
}

TEST(Envelope, ParameterChangesReachOnlyTheirOwnRunningSegment) {
    Envelope env = Make(44100, 0.2, 0.3, 0.5, 0.4);
    env.EnvelopeTrigger();
    // The decay, sustain and release setters only store their values while the attack runs; only
    // `SetAttack` changes the running rate.
    env.SetDecay(0.9); // stored for later; the attack runs on
    env.SetSustain(0.6);
    env.SetRelease(0.1);
    EXPECT_EQ(env.Rate(), env.RateFor(0.2));
    env.SetAttack(0.5);
    EXPECT_EQ(env.Rate(), env.RateFor(0.5));

    TicksInStage(env, Envelope::kAttack, 10000000);
    EXPECT_EQ(env.Rate(), env.RateFor(0.9));
    EXPECT_EQ(env.Target(), 0.6);
    // During decay the sustain setter moves the running target, but `SetAttack` leaves the decay
    // rate alone.
    env.SetSustain(0.25);
    EXPECT_EQ(env.Target(), 0.25);
    env.SetAttack(0.0);
    EXPECT_EQ(env.Rate(), env.RateFor(0.9));

    env.EnvelopeRelease();
    EXPECT_EQ(env.Rate(), env.RateFor(0.1));
    env.SetSustain(0.8);
    // During release the target stays at -1/9 whatever the sustain becomes; only `SetRelease`
    // changes the running rate.
    EXPECT_EQ(env.Target(), -0.1111111111111111);
    env.SetRelease(0.3);
    EXPECT_EQ(env.Rate(), env.RateFor(0.3));
}

TEST(Envelope, IdleReleaseEndsOnTheNextTickAndZeroSustainHoldsUntilRelease) {
    // Releasing from idle enters the release stage even at level 0, and the next tick ends it at
    // exactly 0.
    Envelope idle = Make(44100, 0, 0, 0, 0.5);
    idle.EnvelopeRelease();
    EXPECT_EQ(idle.CurrentStage(), Envelope::kRelease);
    idle.EnvelopeTick();
    EXPECT_EQ(idle.CurrentStage(), Envelope::kIdle);
    EXPECT_EQ(idle.Value(), 0.0);

    // With sustain 0 the decay only approaches 0 from above; the voice stays on until released.
    Envelope env = Make(44100, 0, 0, 0, 0);
    env.EnvelopeTrigger();
    // 200000 ticks at zero decay bring the level below 1e-300 without ever leaving decay.
    for (int i = 0; i < 200000; ++i) {
        env.EnvelopeTick();
    }
    EXPECT_EQ(env.CurrentStage(), Envelope::kDecay);
    EXPECT_LT(env.Value(), 1e-300);
    env.EnvelopeRelease();
    env.EnvelopeTick();
    EXPECT_EQ(env.CurrentStage(), Envelope::kIdle);
}

TEST(Envelope, ResetSilencesAndRescalesAndIgnoresUnusableRates) {
    Envelope env = Make(44100, 0, 0, 1, 0);
    const double at44k = env.RateFor(0.0);
    env.EnvelopeTrigger();
    env.EnvelopeTick();
    env.Reset(88200);
    EXPECT_EQ(env.Value(), 0.0);
    EXPECT_EQ(env.CurrentStage(), Envelope::kIdle);
    // Doubling the sample rate halves the per-sample rate for the same knob value.
    EXPECT_DOUBLE_EQ(env.RateFor(0.0), at44k / 2);
    // Zero, negative, NaN and infinite rates leave the 88200 Hz scaling in place.
    for (double bad : {0.0, -44100.0, std::nan(""), HUGE_VAL}) {
        env.Reset(bad);
        EXPECT_DOUBLE_EQ(env.RateFor(0.0), at44k / 2) << bad;
    }
}
