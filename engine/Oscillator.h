#pragma once
// One band-limited wavetable oscillator of a voice (two per voice).
//
// Phases are 28-bit integers (2^28 = one cycle) whose top 12 bits index a 4096-entry table of the
// process-wide WaveTableBank. Pitch, the two FM inputs (control-rate pitch modulation in
// PitchIndex units) and the shape input are sampled once per control tick, where the increment
// and the fitting tables are chosen; the per-sample path is integer phase arithmetic and four
// table reads. Every output is T[i1] + mix * T[i2], a second phase running at a shape-dependent
// offset: the waveforms differ only in the mix factor and the table set.
//
// Threads: construction and Reset outside the audio path (they draw from the process-wide start
// phase sequence and may build tables); setters, control-rate and audio-rate calls with the
// instance mutex held.

#include "engine/PhaseIncrementTable.h"
#include "engine/WaveTableBank.h"

#include <cstdint>
#include <memory>

namespace tarvo {

class Oscillator {
public:
    enum Waveform : int { kSawtooth = 0, kPulse = 1, kSawPulse = 2, kSine = 3, kTriangle = 4 };
    enum SyncKind : int { kSyncOff = 0, kSyncSoft = 1, kSyncHard = 2 };

    static constexpr uint32_t kPhaseCycle = 1u << 28;
    static constexpr uint32_t kPhaseMask = kPhaseCycle - 1;

    // Binds the process-wide bank (building it on first use) and the 44100 Hz increments; random
    // start phase, increment 0, effective shape 1, sync off, running forwards.
    Oscillator();

    // Voice reset: binds the increments of the new rate and the instrument's pitch-bend value
    // (-1..1, must outlive the oscillator), then a new random start phase, increment 0 and
    // effective shape 1. Parameters, sync mode and direction are kept.
    void Reset(std::shared_ptr<const PhaseIncrementTable> increments, const double *pitchBend);

    // Parameter setters: they only store. Sources point at modulation source values that must
    // outlive the oscillator.
    void SetWave(int wave); // out-of-range values are clamped to 0..4
    void SetShape(double shape) { shape_ = shape; }
    void SetShapeModAmount(double amount) { shapeModAmount_ = amount; }
    void SetShapeModSource(const double *source) { shapeModSource_ = source; }
    void SetPitch(int semitones);
    void SetTune(int steps); // 1/128 semitone
    void SetFm1Amount(double pitchSteps) { fm1Amount_ = pitchSteps; }
    void SetFm1Source(const double *source) { fm1Source_ = source; }
    void SetFm2Amount(double pitchSteps) { fm2Amount_ = pitchSteps; }
    void SetFm2Source(const double *source) { fm2Source_ = source; }
    void SetBendRange(int pitchSteps) { bendRange_ = pitchSteps; }
    void SetSyncMode(int mode) { syncMode_ = mode; } // only oscillator 2 is ever synced

    // Note-on without free run: the cycle restarts at phase 0, keeping the shape offset.
    void Restart() noexcept {
        phase2_ = (phase2_ - phase1_) & kPhaseMask;
        phase1_ = 0;
    }

    // Control rate (each control tick and at note-on): pitch is the voice's glide pitch plus its
    // unison detune, in PitchIndex units.
    void UpdatePitchAndShape(double pitch) noexcept;

    // Audio rate, one call per sample of an active voice: writes the main output (fitting table)
    // and the reduced one (half an octave fewer harmonics). syncIn: oscillator 1 wrapped in this
    // sample. Returns whether this oscillator wrapped.
    bool RenderOscSample(double &main, double &reduced, bool syncIn) noexcept {
        if (syncIn) {
            Sync();
        }
        const uint32_t i1 = phase1_ >> 16;
        const uint32_t i2 = phase2_ >> 16;
        main = tableA_[i1] + mix_ * tableA_[i2];
        reduced = tableB_[i1] + mix_ * tableB_[i2];
        return Advance();
    }

    // Audio rate, for an idle voice in free-run mode: moves the phases without reading tables.
    bool AdvancePhases(bool syncIn) noexcept {
        if (syncIn) {
            Sync();
        }
        return Advance();
    }

    // Audio rate, for an idle voice in free-run mode: `samples` calls of AdvancePhases(false) at
    // once. Forwards or backwards, n steps of one increment modulo one cycle are one step of n
    // increments modulo one cycle (the cycle divides 2^32, where the arithmetic wraps), so only
    // an oscillator that is synced needs the steps one by one.
    void AdvanceUnsynced(uint32_t samples) noexcept {
        const uint32_t distance = static_cast<uint32_t>(increment_) * samples;
        if (!reverse_) {
            phase1_ = (phase1_ + distance) & kPhaseMask;
            phase2_ = (phase2_ + distance) & kPhaseMask;
        } else {
            phase1_ = (phase1_ - distance) & kPhaseMask;
            phase2_ = (phase2_ - distance) & kPhaseMask;
        }
    }
    bool Synced() const { return syncMode_ != kSyncOff; }

    // The table a phase increment selects (0..21): the table step increment >> 16 is shrunk by
    // sqrt(2) until it is at most 1, one table per step.
    static int TableForIncrement(int32_t increment) noexcept;

    uint32_t Phase1() const { return phase1_; }
    uint32_t Phase2() const { return phase2_; }
    int32_t Increment() const { return increment_; }
    double EffectiveShape() const { return effectiveShape_; }
    bool Reversed() const { return reverse_; }
    int Wave() const { return wave_; }
    int TableIndex() const { return tableIndex_; } // of the main table, within its set
    const PhaseIncrementTable &Increments() const { return *increments_; }

private:
    friend class VoiceBatch; // steps the phases of several oscillators side by side

    static constexpr double kZeroSource = 0.0;

    void Sync() noexcept {
        if (syncMode_ == kSyncSoft) {
            reverse_ = !reverse_;
        } else if (syncMode_ == kSyncHard) {
            Restart();
        }
    }

    bool Advance() noexcept {
        const uint32_t increment = static_cast<uint32_t>(increment_);
        if (!reverse_) {
            phase1_ += increment;
            phase2_ = (phase2_ + increment) & kPhaseMask;
            if (phase1_ >= kPhaseCycle) {
                phase1_ &= kPhaseMask;
                return true;
            }
            return false;
        }
        // Backwards: a phase that goes below 0 gets one cycle added.
        const bool wrapped = phase1_ < increment;
        phase1_ = (phase1_ - increment) & kPhaseMask;
        phase2_ = (phase2_ - increment) & kPhaseMask;
        return wrapped;
    }

    void RandomizePhase();
    void SelectTables() noexcept;
    void UpdateMix() noexcept;

    const WaveTableBank *bank_;
    std::shared_ptr<const PhaseIncrementTable> increments_;
    const double *tableA_ = nullptr;
    const double *tableB_ = nullptr;
    double mix_ = 0.5; // factor of T[i2] in the output

    const double *pitchBend_ = &kZeroSource;
    const double *shapeModSource_ = &kZeroSource;
    const double *fm1Source_ = &kZeroSource;
    const double *fm2Source_ = &kZeroSource;
    double shape_ = 0.0;
    double shapeModAmount_ = 0.0;
    double fm1Amount_ = 0.0;
    double fm2Amount_ = 0.0;
    double effectiveShape_ = 1.0;
    int bendRange_ = 0;
    int pitch_ = 0;
    int tune_ = 0;
    int pitchOffset_ = 0; // pitch * 128 + tune
    int wave_ = kSawtooth;
    int syncMode_ = kSyncOff;
    int tableIndex_ = 0;
    int32_t cachedIncrement_ = 0; // the last increment searched for, and its table
    int cachedTable_ = 0;

    uint32_t phase1_ = 0; // 0 .. 2^28-1
    uint32_t phase2_ = 0; // phase 1 plus the shape offset
    int32_t increment_ = 0;
    bool reverse_ = false; // soft sync runs the phases backwards
};

} // namespace tarvo
