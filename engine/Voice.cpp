/*
 * Implements one voice's lifecycle. The constructor points every output-path modulation pointer at
 * constant zero, Attach links the LFOs to the tempo clock and stores the shared modulation block,
 * and Reset returns the voice to idle in place. ApplyVoiceParameter routes parameter indices into
 * oscillators, mixer levels, filters, output paths, LFOs and envelopes, and Source turns a source
 * number into a pointer that is read at tick time. Note-on sets up glide and triggers the
 * envelopes, and VoiceControlTick advances glide and LFOs, updates pitch and path gains, and
 * derives the active flag from envelope 1. Attach must come before Reset, because Reset hands the
 * oscillators the shared pitch-bend pointer.
 */
#include "engine/Voice.h"

#include "engine/PhaseIncrementTable.h"
#include "instrument/ParameterIndex.h"

#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {
// Converts to int toward zero, clamped to the int range, with NaN (the only value unequal to
// itself) giving 0. For example, 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647.
int Truncate(double value) {
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}
} // namespace

// Amplitude and pan sources start at constant zero, so UpdatePathGain can dereference them before
// any source parameter has been applied.
Voice::Voice() {
    for (auto& path : paths_) {
        path.am[0].source = path.am[1].source = &constants_[0];
        path.panSource = &constants_[0];
    }
}

// A null shared block is allowed: Source and Reset then fall back to constant zero for bend, wheel
// and pressure.
void Voice::Attach(const TempoClock* clock, const SharedModulation* shared) {
    shared_ = shared;
    for (Lfo& lfo : lfos_)
        lfo.Attach(clock);
}

void Voice::Reset(double sampleRate, std::shared_ptr<const PhaseIncrementTable> increments) {
    // Mixer levels are not cleared here, only the flags derived from them.
    active_ = keyHeld_ = pedal_ = false;
    osc1Used_ = osc2Used_ = ringUsed_ = noiseUsed_ = false;
    // Mixer-derived flags come back with the next control tick.
    UpdateRoutingFlags();
    pathGain_[0] = pathGain_[1] = StereoGain{};
    smoothers_[0].Reset();
    smoothers_[1].Reset();
    // Note 48 in PitchIndex units is 48 * 128 = 6144, the pitch the first glide starts from.
    glidePitch_ = kInitialNote * 128.0;
    glideIncrement_ = 0.0;
    glideTicksLeft_ = 0;
    glideTarget_ = kInitialNote * 128;
    note_ = kInitialNote;
    serial_ = 0;
    for (Oscillator& osc : oscillators_)
        osc.Reset(increments, shared_ ? &shared_->pitchBend : &constants_[0]);
    for (VoiceFilter& filter : filters_)
        filter.Reset(sampleRate);
    for (Lfo& lfo : lfos_)
        lfo.Reset();
    for (Envelope& env : envelopes_)
        env.Reset(sampleRate);
}

// Source numbers 0..18 map to pointers that live as long as the voice. Any other number, including
// NaN, which truncates to 0, gives constant zero. Routing stores the pointer, not the value, so
// later source changes are seen without re-routing.
const double* Voice::Source(double value) const {
    switch (Truncate(value)) {
    case 0: return &constants_[0];
    case 1: return &constants_[1];
    case 2: return lfos_[0].PositiveSource();
    case 3: return lfos_[1].PositiveSource();
    case 4: return lfos_[2].PositiveSource();
    case 5: return envelopes_[0].ValueSource();
    case 6: return envelopes_[1].ValueSource();
    case 7: return envelopes_[2].ValueSource();
    case 8: return &velocitySource_;
    case 9: return &notePositive_;
    case 10: return shared_ ? &shared_->pitchBendPositive : &constants_[0];
    case 11: return shared_ ? &shared_->wheel : &constants_[0];
    case 12: return lfos_[0].ValueSource();
    case 13: return lfos_[1].ValueSource();
    case 14: return lfos_[2].ValueSource();
    case 15: return &noteCentered_;
    case 16: return shared_ ? &shared_->pitchBend : &constants_[0];
    case 17: return shared_ ? &shared_->channelPressure : &constants_[0];
    case 18: return &polyPressure_;
    default: return &constants_[0];
    }
}

void Voice::UpdateRoutingFlags() noexcept {
    // Ring modulation multiplies both oscillators' reduced outputs, so a used ring also marks both
    // oscillators as used. Only levels above zero count.
    ringUsed_ = ringLevel_[0] > 0.0 || ringLevel_[1] > 0.0;
    osc1Used_ = ringUsed_ || oscLevel_[0][0] > 0.0 || oscLevel_[0][1] > 0.0;
    osc2Used_ = ringUsed_ || oscLevel_[1][0] > 0.0 || oscLevel_[1][1] > 0.0;
    noiseUsed_ = noiseLevel_[0] > 0.0 || noiseLevel_[1] > 0.0;
}

void Voice::ApplyVoiceParameter(int index, double x) {
    // Indices from kOsc2Wave through kOsc2Fm2Source select oscillator 2. All other indices select
    // oscillator 1, and cases that are not oscillator parameters never touch it.
    const int osc = index >= kOsc2Wave && index <= kOsc2Fm2Source ? 1 : 0;
    Oscillator& o = oscillators_[osc];
    switch (index) {
    case kFreeRun: freeRun_ = x >= 0.5; break;
    case kPortamento: glideTime_ = x; break;
    case kPitchBendRange:
        // The range arrives in semitones and is stored in PitchIndex units: 2 becomes 256.
        oscillators_[0].SetBendRange(Truncate(x) * 128);
        oscillators_[1].SetBendRange(Truncate(x) * 128);
        break;
    case kOsc1Wave: case kOsc2Wave: o.SetWave(Truncate(x)); break;
    case kOsc1Shape: case kOsc2Shape: o.SetShape(x); break;
    case kOsc1ShapeModAmount: case kOsc2ShapeModAmount: o.SetShapeModAmount(x); break;
    case kOsc1ShapeModSource: case kOsc2ShapeModSource: o.SetShapeModSource(Source(x)); break;
    case kOsc1Pitch: case kOsc2Pitch: o.SetPitch(Truncate(x)); break;
    case kOsc1Tune: case kOsc2Tune: o.SetTune(Truncate(x)); break;
    case kOsc1Fm1Amount: case kOsc2Fm1Amount: o.SetFm1Amount(x); break;
    case kOsc1Fm1Source: case kOsc2Fm1Source: o.SetFm1Source(Source(x)); break;
    case kOsc1Fm2Amount: case kOsc2Fm2Amount: o.SetFm2Amount(x); break;
    case kOsc1Fm2Source: case kOsc2Fm2Source: o.SetFm2Source(Source(x)); break;
    case kOsc2Sync:
        oscillators_[1].SetSyncMode(Truncate(x));
        // Any positive sync value also makes the mixer take oscillator 2's reduced output instead
        // of its main one.
        osc2Synced_ = x > 0.0;
        break;

    case kOsc1ToFilter1: oscLevel_[0][0] = x; break;
    case kOsc2ToFilter1: oscLevel_[1][0] = x; break;
    case kRingToFilter1: ringLevel_[0] = x; break;
    case kNoiseToFilter1: noiseLevel_[0] = x; break;
    case kOsc1ToFilter2: oscLevel_[0][1] = x; break;
    case kOsc2ToFilter2: oscLevel_[1][1] = x; break;
    case kRingToFilter2: ringLevel_[1] = x; break;
    case kNoiseToFilter2: noiseLevel_[1] = x; break;
    case kFilter1ToFilter2: filter1ToFilter2_ = x; break;

    case kFilter1Mode: filters_[0].SetMode(Truncate(x)); break;
    case kFilter2Mode: filters_[1].SetMode(Truncate(x)); break;
    case kFilter1Resonance: filters_[0].SetResonance(x); break;
    case kFilter2Resonance: filters_[1].SetResonance(x); break;
    case kFilter1CutoffMod1Amount: case kFilter1CutoffMod2Amount: case kFilter1CutoffMod3Amount:
        // Amount and source indices of the three cutoff slots alternate, so halving the distance
        // from slot 1 gives slot 0..2.
        filters_[0].SetCutoffModAmount((index - kFilter1CutoffMod1Amount) / 2, x);
        break;
    case kFilter1CutoffMod1Source: case kFilter1CutoffMod2Source: case kFilter1CutoffMod3Source:
        filters_[0].SetCutoffModSource((index - kFilter1CutoffMod1Source) / 2, Source(x));
        break;
    case kFilter2CutoffMod1Amount: case kFilter2CutoffMod2Amount: case kFilter2CutoffMod3Amount:
        filters_[1].SetCutoffModAmount((index - kFilter2CutoffMod1Amount) / 2, x);
        break;
    case kFilter2CutoffMod1Source: case kFilter2CutoffMod2Source: case kFilter2CutoffMod3Source:
        filters_[1].SetCutoffModSource((index - kFilter2CutoffMod1Source) / 2, Source(x));
        break;

    case kFilter1Level: case kFilter2Level:
        // The comparison gives 0 or 1, so filter 2's parameter selects path 1.
        paths_[index == kFilter2Level].level = x;
        break;
    case kFilter1AmpMod1Amount: case kFilter1AmpMod2Amount:
        paths_[0].am[(index - kFilter1AmpMod1Amount) / 2].amount = x;
        break;
    case kFilter1AmpMod1Source: case kFilter1AmpMod2Source:
        paths_[0].am[(index - kFilter1AmpMod1Source) / 2].source = Source(x);
        break;
    case kFilter2AmpMod1Amount: case kFilter2AmpMod2Amount:
        paths_[1].am[(index - kFilter2AmpMod1Amount) / 2].amount = x;
        break;
    case kFilter2AmpMod1Source: case kFilter2AmpMod2Source:
        paths_[1].am[(index - kFilter2AmpMod1Source) / 2].source = Source(x);
        break;
    case kFilter1Pan: case kFilter2Pan: paths_[index == kFilter2Pan].pan = x; break;
    case kFilter1PanModAmount: case kFilter2PanModAmount:
        paths_[index == kFilter2PanModAmount].panAmount = x;
        break;
    case kFilter1PanModSource: case kFilter2PanModSource:
        paths_[index == kFilter2PanModSource].panSource = Source(x);
        break;

    case kLfo1Wave: case kLfo2Wave: case kLfo3Wave:
        // Each LFO's parameters span six indices, so dividing the offset by 6 gives LFO 0..2.
        lfos_[(index - kLfo1Wave) / 6].SetWave(Truncate(x));
        break;
    case kLfo1Sync: case kLfo2Sync: case kLfo3Sync:
        lfos_[(index - kLfo1Sync) / 6].SetSync(x);
        break;
    case kLfo1Retrigger: case kLfo2Retrigger: case kLfo3Retrigger:
        lfos_[(index - kLfo1Retrigger) / 6].SetRetrigger(x >= 0.5);
        break;
    case kLfo1Frequency: case kLfo2Frequency: case kLfo3Frequency:
        lfos_[(index - kLfo1Frequency) / 6].SetFrequency(x);
        break;
    case kLfo1ModAmount: case kLfo2ModAmount: case kLfo3ModAmount:
        lfos_[(index - kLfo1ModAmount) / 6].SetModAmount(x);
        break;
    case kLfo1ModSource: case kLfo2ModSource: case kLfo3ModSource:
        lfos_[(index - kLfo1ModSource) / 6].SetModSource(Source(x));
        break;

    case kEnv1Attack: case kEnv2Attack: case kEnv3Attack:
        // Each envelope's stage parameters span four indices.
        envelopes_[(index - kEnv1Attack) / 4].SetAttack(x);
        break;
    case kEnv1Decay: case kEnv2Decay: case kEnv3Decay:
        envelopes_[(index - kEnv1Decay) / 4].SetDecay(x);
        break;
    case kEnv1Sustain: case kEnv2Sustain: case kEnv3Sustain:
        envelopes_[(index - kEnv1Sustain) / 4].SetSustain(x);
        break;
    case kEnv1Release: case kEnv2Release: case kEnv3Release:
        envelopes_[(index - kEnv1Release) / 4].SetRelease(x);
        break;
    case kEnv1Trigger: case kEnv2Trigger: case kEnv3Trigger:
        envelopes_[index - kEnv1Trigger].SetSingleTrigger(x >= 0.5);
        break;
    default: break;
    }
}

void Voice::VoiceNoteOn(int note, int velocity, int serial, int32_t target) noexcept {
    if (glideTime_ > 0.0) {
        // Glide runs one step per control tick (one millisecond). For example, 0.05 s gives 50
        // ticks, each adding (target - pitch) / 50. Anything under 1 ms jumps straight to the
        // target.
        const double ticks = std::floor(glideTime_ * 1000.0);
        glideTicksLeft_ = ticks > 0.0 ? static_cast<int>(std::min(ticks, 2147483647.0)) : 0;
        if (glideTicksLeft_ > 0) {
            glideIncrement_ = (target - glidePitch_) / (glideTime_ * 1000.0);
        } else {
            glidePitch_ = target;
            glideIncrement_ = 0.0;
        }
    } else {
        glideTicksLeft_ = 0;
        glidePitch_ = target;
        glideIncrement_ = 0.0;
    }
    glideTarget_ = target;

    active_ = true;
    keyHeld_ = true;
    note_ = note;
    velocity_ = velocity;
    serial_ = serial;
    // Outside free run, both oscillators restart their phase on every note-on.
    if (!freeRun_) {
        oscillators_[0].Restart();
        oscillators_[1].Restart();
    }
    // Each of the three LFOs draws one noise value, whether or not it uses sample-and-hold.
    for (Lfo& lfo : lfos_)
        lfo.NoteOn(NextNoise());
    for (Envelope& env : envelopes_)
        env.EnvelopeTrigger();
    // For note 60, notePositive is 1.0 and noteCentered is (60 - 48) / 60 = 0.2. Velocity 127
    // gives a velocity source of 1.0.
    notePositive_ = note / 60.0;
    noteCentered_ = (note - 48) / 60.0;
    velocitySource_ = velocity / 127.0;
}

// Pressing the pedal never retriggers anything. Lifting it releases the envelopes only if the key
// is already up.
void Voice::SetSustain(bool down) noexcept {
    pedal_ = down;
    if (!keyHeld_ && !pedal_) {
        for (Envelope& env : envelopes_)
            env.EnvelopeRelease();
    }
}

void Voice::ReleaseKey() noexcept {
    keyHeld_ = false;
    if (!pedal_) {
        for (Envelope& env : envelopes_)
            env.EnvelopeRelease();
    }
}

// Clears both the pedal and the key, then releases all three envelopes whatever their earlier
// state.
void Voice::ReleaseAll() noexcept {
    SetSustain(false);
    keyHeld_ = false;
    for (Envelope& env : envelopes_)
        env.EnvelopeRelease();
}

// An idle voice's phases move only in free run.
void Voice::AdvanceIdle(int samples) noexcept {
    if (!freeRun_ || samples <= 0)
        return;
    if (!oscillators_[1].Synced()) {
        // Oscillator 1 is never synced; unsynced, neither needs its wraps.
        oscillators_[0].AdvanceUnsynced(static_cast<uint32_t>(samples));
        oscillators_[1].AdvanceUnsynced(static_cast<uint32_t>(samples));
        return;
    }
    // With sync on, oscillator 2 restarts on each wrap of oscillator 1, so the phases must be
    // stepped one sample at a time.
    for (int i = 0; i < samples; ++i) {
        const bool wrapped = oscillators_[0].AdvancePhases(false);
        oscillators_[1].AdvancePhases(wrapped);
    }
}

// The gain is level times both amplitude modulation factors, split by the clamped pan p into left
// g(1 - p) and right g p. For example, g = 0.8 and p = 0.5 give a 0.4 target on each side, reached
// through the smoother. A negative g leaves the previous gain and the smoother untouched, while a
// level of zero or below zeroes the gain at once without smoothing.
void Voice::UpdatePathGain(int n) noexcept {
    const OutputPath& path = paths_[n];
    if (path.level > 0.0) {
        const double g = path.level * Lfo::ModulationFactor(path.am[0].amount, *path.am[0].source) *
                         Lfo::ModulationFactor(path.am[1].amount, *path.am[1].source);
        if (g >= 0.0) {
            double p = path.pan + path.panAmount * *path.panSource;
            p = p < 0.0 ? 0.0 : std::min(1.0, p);
            pathGain_[n] = smoothers_[n].Step(g - g * p, g * p);
        }
    } else {
        pathGain_[n] = StereoGain{};
    }
}

// The start tick, run right after note-on, skips the glide, LFO and filter-base steps, so the
// first pitch and gains come from the note-on state.
void Voice::VoiceControlTick(int32_t cutoff1, int32_t cutoff2, bool start) noexcept {
    if (!start) {
        // An inactive voice ticks only its non-retriggering LFOs, so their phase keeps running
        // between notes. It returns before the active flag is recomputed.
        if (!active_) {
            for (Lfo& lfo : lfos_) {
                if (!lfo.Retrigger())
                    lfo.LfoTick();
            }
            return;
        }
        if (glideTicksLeft_ > 0) {
            --glideTicksLeft_;
            glidePitch_ += glideIncrement_;
            // The last step lands exactly on the target, so any drift accumulated from the
            // increments does not remain.
            if (glideTicksLeft_ == 0)
                glidePitch_ = glideTarget_;
        }
        for (Lfo& lfo : lfos_)
            lfo.LfoTick();
        filters_[0].SetBase(cutoff1);
        filters_[1].SetBase(cutoff2);
    }
    oscillators_[0].UpdatePitchAndShape(unisonDetune_ + glidePitch_);
    oscillators_[1].UpdatePitchAndShape(unisonDetune_ + glidePitch_);
    UpdatePathGain(0);
    UpdatePathGain(1);
    // The voice stays active until the amplifier envelope reaches idle, whether or not the key is
    // still held.
    active_ = envelopes_[0].CurrentStage() != Envelope::kIdle;
    UpdateRoutingFlags();
}

} // namespace tarvo
