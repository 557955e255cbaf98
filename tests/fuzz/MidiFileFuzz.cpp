// Standard MIDI Files of any content through the render tool's reader and its tempo map. A file
// is refused with a printable message, or read into a song whose events, tempos and time
// signatures are in order and in range, and whose times in samples never run backwards.
//
// Input: the file.

#include "tests/fuzz/FuzzSupport.h"

#include "MidiFile.h"
#include "TempoMap.h"

#include <cmath>

using namespace tarvo::fuzz;
using namespace tarvo::render;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MidiSong song;
    std::string error;
    // ParseMidiFile answers false and fills error when it refuses a file; a refusal must carry a
    // non-empty message, and every byte of it must be printable ASCII (0x20 to 0x7E).
    if (!ParseMidiFile(std::span<const uint8_t>(data, size), song, error)) {
        FUZZ_CHECK(!error.empty(), "a refused file without a message");
        for (char c : error)
            FUZZ_CHECK(c >= 0x20 && c < 0x7F, "a message with an unprintable byte: %s",
                       error.c_str());
        return 0;
    }
    // An accepted song is only of format 0 or 1, and its time division lies in 1 to 0x7FFF.
    FUZZ_CHECK(song.format == 0 || song.format == 1, "format %d read", song.format);
    FUZZ_CHECK(song.ticksPerQuarter > 0 && song.ticksPerQuarter < 0x8000, "time division %d read",
               song.ticksPerQuarter);
    // last starts at 0, so the first event may not have a negative tick; later events may share a
    // tick with the one before but never come before it, and none lies past endTick or
    // kMaxSongTick.
    int64_t last = 0;
    for (const SongEvent& e : song.events) {
        FUZZ_CHECK(e.tick >= last && e.tick <= song.endTick && e.tick <= kMaxSongTick,
                   "event at tick %lld out of order or past the end",
                   static_cast<long long>(e.tick));
        // Only channel messages (status 0x80 to 0xEF) with 7-bit data may reach the event list.
        FUZZ_CHECK(e.status >= 0x80 && e.status < 0xF0 && e.data1 < 0x80 && e.data2 < 0x80,
                   "message %02X %02X %02X read", e.status, e.data1, e.data2);
        FUZZ_CHECK(e.track < song.trackCount, "event of track %d of %d", e.track, song.trackCount);
        last = e.tick;
    }
    // Tempos need an entry at tick 0 and strictly rising ticks, so no two share a tick; each lies
    // in 1 to 0xFFFFFF microseconds.
    FUZZ_CHECK(!song.tempos.empty() && song.tempos.front().tick == 0, "no tempo at tick 0");
    for (size_t i = 0; i < song.tempos.size(); ++i) {
        FUZZ_CHECK(song.tempos[i].microsPerQuarter > 0 && song.tempos[i].microsPerQuarter < 1 << 24,
                   "tempo of %u microseconds", song.tempos[i].microsPerQuarter);
        FUZZ_CHECK(i == 0 || song.tempos[i].tick > song.tempos[i - 1].tick, "tempos out of order");
    }
    FUZZ_CHECK(!song.timeSignatures.empty() && song.timeSignatures.front().tick == 0,
               "no time signature at tick 0");
    for (size_t i = 0; i < song.timeSignatures.size(); ++i) {
        const TimeSignatureChange& s = song.timeSignatures[i];
        // The denominator must be a power of two up to 64: 8 passes because 8 & 7 is 0, while 6
        // fails because 6 & 5 is 4.
        FUZZ_CHECK(s.numerator > 0 && s.denominator > 0 && s.denominator <= 64 &&
                       (s.denominator & (s.denominator - 1)) == 0,
                   "time signature %d/%d", s.numerator, s.denominator);
        FUZZ_CHECK(i == 0 || s.tick > song.timeSignatures[i - 1].tick,
                   "time signatures out of order");
    }

    // Since event ticks never fall, their sample times at 44100 Hz must not fall either, across
    // every tempo change.
    const TempoMap map(song, 44100);
    int64_t sample = 0;
    for (const SongEvent& e : song.events) {
        const int64_t at = map.SampleAt(e.tick);
        FUZZ_CHECK(at >= sample, "tick %lld falls before the previous event",
                   static_cast<long long>(e.tick));
        sample = at;
    }
    const int64_t end = map.SampleAt(song.endTick);
    FUZZ_CHECK(end >= sample, "the end falls before the last event");
    // The transport at the end must give a finite quarter position, bar start and tempo, and the
    // tempo must be positive.
    const TransportState t = map.TransportAt(end);
    FUZZ_CHECK(std::isfinite(t.quarterPos) && std::isfinite(t.tempo) &&
                   std::isfinite(t.barStartPos) && t.tempo > 0,
               "transport at the end: quarter %g, tempo %g, bar %g", t.quarterPos, t.tempo,
               t.barStartPos);
    return 0;
}
