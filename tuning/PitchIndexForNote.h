#pragma once
// A note's pitch as the engine starts it: the tuning master's frequency turned into a PitchIndex
// when a master is present, the instrument's own equal temperament otherwise.

#include "engine/NoteFrequencyTable.h"

namespace tarvo::tuning {

class TuningClient;

// The halving search starts mid-table and moves by 4320, 2160, ..., 1: its results lie in
// 8640 -/+ 8636, whatever frequency it is given (NaN stops at once, at 8640).
inline constexpr PitchIndex kSearchStartIndex = 8640;
inline constexpr PitchIndex kLowestSearchIndex = 4;
inline constexpr PitchIndex kHighestSearchIndex = 17276;

// The PitchIndex the halving search over the engine's frequency table lands on for `hz`. The
// truncated steps can leave it up to 4 units from the nearest index; that is the pitch we play.
PitchIndex PitchIndexForFrequency(double hz) noexcept;

// Audio thread, instance mutex held. `client` is the instance's registration (null: none).
// Without a client or a present master: note * 128. Only the low seven bits of `note` count.
PitchIndex PitchIndexForNote(const TuningClient* client, int note) noexcept;

} // namespace tarvo::tuning
