#pragma once
// One synthesizer voice: two oscillators, ring modulator and noise into two filters, two output
// paths with level, amplitude and pan modulation, three envelopes (envelope 1 is the amplifier)
// and three LFOs. All 64 voices of an instrument exist from its construction and are reset in
// place.
//
// Threads: parameter setters and Reset under the instance mutex (Reset also outside the audio
// path: it may fetch rate tables); note, tick and render calls on the audio thread with the
// instance mutex held. Nothing here allocates or locks once reset.

#include "engine/Envelope.h"
#include "engine/GainSmoother.h"
#include "engine/Lfo.h"
#include "engine/NoiseGenerator.h"
#include "engine/Oscillator.h"
#include "engine/VoiceFilter.h"

#include <cstdint>
#include <memory>

namespace tarvo {

class PhaseIncrementTable;
class TempoClock;

// The instrument-wide modulation values every voice reads through pointers.
struct SharedModulation {
    double pitchBend = 0.0;         // -1 .. +1
    double pitchBendPositive = 0.5; // (bend + 1) / 2
    double wheel = 0.0;             // controller 1 / 127
    double channelPressure = 0.0;   // channel pressure / 127
};

class Voice {
public:
    static constexpr int kModSources = 19;
    static constexpr int kInitialNote = 48; // glide start after a reset
    static constexpr double kModAmountScale = 1536.2; // PitchIndex units per unit of source

    Voice();

    void Attach(const TempoClock* clock, const SharedModulation* shared);
    // Clears flags and gains, glide back to note 48, oscillators, filters, LFOs and envelopes
    // reset at the rate.
    void Reset(double sampleRate, std::shared_ptr<const PhaseIncrementTable> increments);

    // Parameter routing by parameter index; amounts arrive already scaled (FM and cutoff
    // modulation by 1536.2, LFO frequency as its knob position).
    void ApplyVoiceParameter(int index, double value);

    void SetUnisonDetune(double pitchOffset) { unisonDetune_ = pitchOffset; }
    // Note-on with its pitch (PitchIndex) and start serial. Draws three noise values for the
    // LFOs' sample-and-hold. The caller runs the start tick (VoiceControlTick with start set).
    void VoiceNoteOn(int note, int velocity, int serial, int32_t targetPitch) noexcept;
    void SetSustain(bool down) noexcept;
    void ReleaseKey() noexcept; // key up: release unless the pedal holds it
    void ReleaseAll() noexcept; // all notes off: key up and released whatever the pedal
    void SetPolyPressure(double value) { polyPressure_ = value; }

    // Once per control tick (voices below the active count only).
    void VoiceControlTick(int32_t cutoffIndex1, int32_t cutoffIndex2, bool start) noexcept;
    // Once per sample (voices below the active count only); adds to left and right. This is the
    // reference the voice batch (the fast path) is tested against, sample for sample.
    inline void VoiceRenderSample(double& left, double& right) noexcept;

    // One sample of both oscillators of an active voice: oscillator 2 synced to oscillator 1's
    // wrap. The main and reduced outputs of each.
    void OscillatorSample(double& main1, double& reduced1, double& main2,
                          double& reduced2) noexcept {
        const bool wrapped = oscillators_[0].RenderOscSample(main1, reduced1, false);
        oscillators_[1].RenderOscSample(main2, reduced2, wrapped);
    }
    // `samples` samples of VoiceRenderSample for an inactive voice at once: phases move in free
    // run, nothing else happens.
    void AdvanceIdle(int samples) noexcept;

    bool Active() const { return active_; }
    bool KeyHeld() const { return keyHeld_; }
    int Note() const { return note_; }
    int Velocity() const { return velocity_; }
    int Serial() const { return serial_; }
    double GlidePitch() const { return glidePitch_; }
    const Envelope& Env(int i) const { return envelopes_[i]; }
    const Oscillator& Osc(int i) const { return oscillators_[i]; }
    StereoGain PathGain(int i) const { return pathGain_[i]; }

private:
    friend class VoiceBatch; // copies envelopes, filters, mixer and gains into its lanes

    struct AmplitudeMod {
        double amount = 0.0;
        const double* source = nullptr;
    };
    struct OutputPath {
        double level = 0.0;
        AmplitudeMod am[2];
        double pan = 0.5;
        double panAmount = 0.0;
        const double* panSource = nullptr;
    };

    const double* Source(double value) const;
    void UpdateRoutingFlags() noexcept;
    void UpdatePathGain(int path) noexcept;

    Oscillator oscillators_[2];
    VoiceFilter filters_[2];
    Lfo lfos_[3];
    Envelope envelopes_[3];
    GainSmoother smoothers_[2];
    StereoGain pathGain_[2];
    OutputPath paths_[2];

    // Modulation source values owned by the voice.
    double constants_[2] = {0.0, 1.0};
    double notePositive_ = 0.0;
    double noteCentered_ = 0.0;
    double velocitySource_ = 0.0;
    double polyPressure_ = 0.0;
    const SharedModulation* shared_ = nullptr;

    // Mixer levels: index 0 feeds filter 1, 1 feeds filter 2.
    double oscLevel_[2][2] = {}; // [oscillator][filter]
    double ringLevel_[2] = {};
    double noiseLevel_[2] = {};
    double filter1ToFilter2_ = 0.0;
    bool osc1Used_ = false, osc2Used_ = false, ringUsed_ = false, noiseUsed_ = false;

    bool freeRun_ = true;
    bool osc2Synced_ = false;
    bool active_ = false;
    bool keyHeld_ = false;
    bool pedal_ = false;

    double glideTime_ = 0.0; // seconds
    double glidePitch_ = kInitialNote * 128.0;
    double glideIncrement_ = 0.0;
    int glideTicksLeft_ = 0;
    int32_t glideTarget_ = kInitialNote * 128;
    double unisonDetune_ = 0.0;

    int note_ = kInitialNote;
    int velocity_ = 0;
    int serial_ = 0;
};

void Voice::VoiceRenderSample(double& left, double& right) noexcept {
    if (!active_) {
        if (freeRun_) {
            const bool wrapped = oscillators_[0].AdvancePhases(false);
            oscillators_[1].AdvancePhases(wrapped);
        }
        return;
    }
    envelopes_[0].EnvelopeTick();
    envelopes_[1].EnvelopeTick();
    envelopes_[2].EnvelopeTick();

    double main1, reduced1, main2, reduced2;
    OscillatorSample(main1, reduced1, main2, reduced2);

    double in1 = 0.0, in2 = 0.0;
    if (osc1Used_) {
        in1 += main1 * oscLevel_[0][0];
        in2 += main1 * oscLevel_[0][1];
    }
    if (osc2Used_) {
        const double x = osc2Synced_ ? reduced2 : main2;
        in1 += x * oscLevel_[1][0];
        in2 += x * oscLevel_[1][1];
    }
    if (ringUsed_) {
        const double ring = reduced2 * reduced1;
        in1 += ring * ringLevel_[0];
        in2 += ring * ringLevel_[1];
    }
    if (noiseUsed_) {
        const double z = NextNoise();
        in1 += z * noiseLevel_[0];
        in2 += z * noiseLevel_[1];
    }
    const double y1 = filters_[0].FilterSample(in1);
    const double y2 =
        filters_[1].FilterSample(filter1ToFilter2_ > 0.0 ? filter1ToFilter2_ * y1 + in2 : in2);
    const double e = envelopes_[0].Value();
    left += (y2 * pathGain_[1].left + y1 * pathGain_[0].left) * e;
    right += (y2 * pathGain_[1].right + y1 * pathGain_[0].right) * e;
}

} // namespace tarvo
