#pragma once
// Note frequencies and the PitchIndex scale shared by oscillators, filters and the tuning client.
// A PitchIndex counts 1/128 semitone steps from MIDI note 0 (8.176 Hz): one semitone is 128, one
// octave 1536. The tables span notes 0..135, so indices 0..17280 are the usable range.

#include <array>

namespace tarvo {

using PitchIndex = int;

inline constexpr PitchIndex kPitchStepsPerSemitone = 128;
inline constexpr PitchIndex kMaxPitchIndex = 17280; // note 135

// Constant data, read from any thread.
struct NoteFrequencyTable {
    static constexpr int kNotes = 136;

    // Hz of notes 0..135 (equal temperament, A4 = 440 Hz) rounded to 0.001 Hz; notes 124..127
    // carry only two decimals.
    static const std::array<double, kNotes> kUpper;
    // 8.176 Hz * 2^(-n/12) for n = 0..135, rounded to 1e-10 Hz: the same interpolation below
    // note 0, for negative indices.
    static const std::array<double, kNotes> kLower;
};

// Hz for a PitchIndex, linear between the semitones of the tables. Indices beyond either end
// give the end frequency (19912.127 Hz above, 0.0033570162 Hz below). Any thread.
double FrequencyForPitchIndex(PitchIndex index) noexcept;

} // namespace tarvo
