/*
 * Turns a note into the engine's PitchIndex. Without a present master it is note * 128, for
 * example note 60 gives 7680. Otherwise a halving search looks up the master's frequency in the
 * engine's frequency table.
 */
#include "tuning/PitchIndexForNote.h"

#include "engine/NoteFrequencyTable.h"
#include "tuning/TuningClient.h"

namespace tarvo::tuning {

PitchIndex PitchIndexForFrequency(double hz) noexcept {
    PitchIndex index = kSearchStartIndex;
    int step = kSearchStartIndex;
    do {
        step /= 2;
        const double frequency = FrequencyForPitchIndex(index);
        // Moving down when the table is above `hz` treats frequency as rising with the index.
        if (frequency > hz)
            index -= step;
        else if (frequency < hz)
            index += step;
        else
            break; // an exact table point, or a NaN that compares with nothing
    } while (step != 0);
    return index;
}

PitchIndex PitchIndexForNote(const TuningClient* client, int note) noexcept {
    note &= 0x7F;
    if (client == nullptr || !client->IsMasterPresent())
        return note * 128;
    return PitchIndexForFrequency(client->MasterFrequency(note));
}

} // namespace tarvo::tuning
