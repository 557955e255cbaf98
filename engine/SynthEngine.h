#pragma once
// The sound engine of one instrument: 64 voices, the MIDI that drives them, the tempo clock, and
// the block function that splits each block into control ticks of one millisecond and renders
// the voices in between.
//
// Threads: everything under the instance mutex. Render and the MIDI entry points run on the audio
// thread and neither allocate nor lock; Reset runs outside the audio path.

#include "core/MidiMessage.h"
#include "core/TimeInfo.h"
#include "engine/HeldNoteMap.h"
#include "engine/MidiQueue.h"
#include "engine/NoteEventList.h"
#include "engine/PhaseIncrementTable.h"
#include "engine/TempoClock.h"
#include "engine/Voice.h"
#include "engine/VoiceBatch.h"

#include <array>
#include <cstdint>
#include <memory>

namespace tarvo {

// What the engine asks of the instrument around it.
class EngineHost {
public:
    virtual ~EngineHost() = default;
    // A queued controller other than 1 and 64 has come due (the controller map).
    virtual void ApplyController(int controller, int value) = 0;
    // The tuning master drops this note-on.
    virtual bool ShouldFilterNote(int note) = 0;
    // Pitch of a note in PitchIndex units (note * 128 without a tuning master).
    virtual int32_t PitchIndexForNote(int note) = 0;
};

class SynthEngine {
public:
    static constexpr int kVoices = 64;
    static constexpr int kCutoffGlideTicks = 100;
    static constexpr int32_t kMaxCutoffIndex = 17280;

    explicit SynthEngine(EngineHost& host);

    // New sample rate or block size: tables for the rate, voices reset, queue sized, note events
    // of the interrupted control tick dropped.
    void Reset(double sampleRate, int blockSize);

    // Queues a note, sustain, controller, pressure or bend message (channel ignored); controllers
    // 120 and 123 release every voice at once. Offsets are taken into the block: below 0 as 0,
    // past the block size given to Reset as its last sample.
    void QueueMidi(MidiMessage message);
    void ReleaseAllVoices();

    // Layout from the voice tables: U layers of P_v voices.
    void SetVoiceLayout(int unisonVoices, int polyphony);
    void SetMasterGain(double gain) { masterGain_ = gain; }
    void SetSoftClip(bool on) { softClip_ = on; }
    void StartCutoffGlide(int filter, double value);
    void ApplyVoiceParameter(int index, double value);

    // Fills both outputs (frames samples each). Silence while there is no control period.
    void Render(double* left, double* right, int frames, const TimeInfo& time) noexcept;

    // The voices render through the voice batch unless the serial reference loop is asked for
    // (tests and benchmarks compare the two; both give the same samples).
    void UseReferenceVoiceLoop(bool on) { referenceLoop_ = on; }
    VoiceBatch& Batch() { return batch_; }

    // Set once both channels exceeded full scale with soft clip off; the editor clears it.
    bool ClipIndicator() const { return clipIndicator_; }
    void ClearClipIndicator() { clipIndicator_ = false; }

    int ControlPeriod() const { return controlPeriod_; }
    int ActiveVoices() const { return activeVoices_; }
    int Polyphony() const { return polyphony_; }
    int UnisonVoices() const { return unisonVoices_; }
    const Voice& VoiceAt(int i) const { return voices_[i]; }
    double CutoffValue(int filter) const { return cutoff_[filter].value; }
    int32_t CutoffIndex(int filter) const { return cutoff_[filter].index; }
    const SharedModulation& Shared() const { return shared_; }

    static double SoftClip(double x) {
        if (x < -3.0)
            return -1.0;
        if (x > 3.0)
            return 1.0;
        return x * (x * x + 27.0) / (x * x * 9.0 + 27.0);
    }

    // Offsets of each unison copy (PitchIndex), by unison count 1..8.
    static const int kUnisonDetune[9][8];

private:
    struct CutoffGlide {
        double value = 1.0;
        double increment = 0.0;
        int ticksLeft = 0;
        int32_t index = kMaxCutoffIndex;
    };

    void ControlTick() noexcept;
    // The samples of one segment (between control ticks): note events at their samples, voices
    // in runs between them, then master gain and clipping.
    void RenderSegment(double* left, double* right, int frames) noexcept;
    // Adds `frames` samples of every voice below the active count to left and right.
    void RenderVoices(double* left, double* right, int frames) noexcept;
    void DrainMidi() noexcept;
    void FireEvents(int sample) noexcept;
    void NoteOn(int note, int velocity) noexcept;
    void NoteOff(int note) noexcept;

    EngineHost& host_;
    std::array<Voice, kVoices> voices_;
    SharedModulation shared_;
    TempoClock clock_;
    std::shared_ptr<const PhaseIncrementTable> increments_;
    MidiQueue queue_;
    NoteEventList noteEvents_;
    HeldNoteMap held_;
    CutoffGlide cutoff_[2];
    VoiceBatch batch_;
    bool referenceLoop_ = false;

    int unisonVoices_ = 1;
    int polyphony_ = 1;
    int activeVoices_ = 1;
    int serialCounter_ = 0;
    bool sustain_ = false;
    double masterGain_ = 1.0;
    bool softClip_ = false;
    bool clipIndicator_ = false;
    int controlPeriod_ = 0;
    int countdown_ = 0;
    int32_t lastOffset_ = 0; // last sample of a block: block size - 1
};

} // namespace tarvo
