#pragma once
// The song's clock: where a tick falls in samples, and what the transport shows at a sample
// (quarter-note position, tempo, bar start, time signature).

#include "MidiFile.h"

namespace tarvo::render {

struct TransportState {
    double quarterPos = 0.0;
    double tempo = 120.0; // beats per minute
    double barStartPos = 0.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
};

class TempoMap {
public:
    // `song` must have been parsed by ParseMidiFile (tempo and signature lists start at tick 0).
    // Sample rates are whole numbers of hertz, 1 to kMaxSampleRate.
    TempoMap(const MidiSong& song, uint32_t sampleRate);

    static constexpr uint32_t kMaxSampleRate = 1u << 20;

    // The first sample at or after the exact time of `tick` (0 ≤ tick ≤ kMaxSongTick).
    // Integer arithmetic throughout: the elapsed time is kept as a whole number of
    // tick-microseconds per quarter, so positions never drift however long the song or however
    // many tempo changes it has. The result is the exact time times the rate, rounded down.
    int64_t SampleAt(int64_t tick) const;

    // The exact time of `tick` in seconds, rounded to double only at the end.
    double SecondsAt(int64_t tick) const;

    // The transport at a sample position (for the host's time record): computed in double.
    TransportState TransportAt(int64_t sample) const;

private:
    struct Segment {
        int64_t tick;
        uint32_t micros;
        uint64_t elapsed; // sum of ticks × microseconds per quarter before `tick`
        double startSeconds;
    };
    const Segment& SegmentOfTick(int64_t tick) const;

    int32_t ticksPerQuarter_;
    uint32_t sampleRate_;
    uint64_t divisor_; // ticksPerQuarter × 1e6: elapsed / divisor_ = seconds
    std::vector<Segment> segments_;
    std::vector<TimeSignatureChange> signatures_;
};

} // namespace tarvo::render
