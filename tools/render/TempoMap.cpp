/*
 * Converts song ticks to sample positions and seconds, and sample positions back to the transport
 * the host shows. The constructor builds one segment per tempo change, each holding the exact
 * integer tick-microseconds elapsed before it and the same time in seconds as a double. It also
 * guarantees a tempo segment and a time signature at tick 0. SampleAt and SecondsAt find a segment
 * by tick and extend its integer count. TransportAt finds a segment by seconds instead and works
 * in double throughout.
 */
#include "TempoMap.h"

#include <algorithm>
#include <cmath>

namespace tarvo::render {

TempoMap::TempoMap(const MidiSong& song, uint32_t sampleRate)
    : ticksPerQuarter_(std::max(song.ticksPerQuarter, 1)),
      sampleRate_(std::clamp<uint32_t>(sampleRate, 1, kMaxSampleRate)),
      divisor_(static_cast<uint64_t>(ticksPerQuarter_) * 1000000u),
      signatures_(song.timeSignatures) {
    // Bounds: ticks ≤ 2^36 and microseconds < 2^24, so `elapsed` stays below 2^60.
    uint64_t elapsed = 0;
    for (size_t i = 0; i < song.tempos.size(); ++i) {
        const TempoChange& t = song.tempos[i];
        if (i > 0) {
            const TempoChange& before = song.tempos[i - 1];
            // Each span adds its length in ticks times the tempo in force before the change; with
            // 480 ticks per quarter and 500000 µs up to tick 960, elapsed becomes 4.8e8, which is
            // 1.0 s against a divisor of 4.8e8.
            elapsed += static_cast<uint64_t>(t.tick - before.tick) * before.microsPerQuarter;
        }
        segments_.push_back(
            {t.tick, t.microsPerQuarter, elapsed, static_cast<double>(elapsed) / divisor_});
    }
    // A default 500000 µs (120 BPM) segment at tick 0 means SegmentOfTick's step back from
    // upper_bound never goes before begin.
    if (segments_.empty() || segments_.front().tick != 0)
        segments_.insert(segments_.begin(), Segment{0, 500000, 0, 0.0});
    if (signatures_.empty() || signatures_.front().tick != 0)
        signatures_.insert(signatures_.begin(), TimeSignatureChange{});
}

// upper_bound yields the first segment starting after `tick`, so the one before it is the last
// that starts at or before it; of several changes on one tick, the last wins.
const TempoMap::Segment& TempoMap::SegmentOfTick(int64_t tick) const {
    auto it = std::upper_bound(segments_.begin(), segments_.end(), tick,
                               [](int64_t t, const Segment& s) { return t < s.tick; });
    return *(it - 1); // the first segment starts at tick 0
}

int64_t TempoMap::SampleAt(int64_t tick) const {
    tick = std::clamp<int64_t>(tick, 0, kMaxSongTick);
    const Segment& s = SegmentOfTick(tick);
    const uint64_t elapsed = s.elapsed + static_cast<uint64_t>(tick - s.tick) * s.micros;
    // floor(elapsed × rate / divisor) without overflow: whole seconds, then the remainder
    // (remainder < 2^35, rate ≤ 2^20).
    const uint64_t seconds = elapsed / divisor_;
    const uint64_t remainder = elapsed % divisor_;
    // Example: rate 44100, 480 ticks per quarter, elapsed 6e8 gives 1 whole second plus 1.2e8 ×
    // 44100 / 4.8e8 = 11025, so 55125 samples, exactly 1.25 s.
    return static_cast<int64_t>(seconds * sampleRate_ + remainder * sampleRate_ / divisor_);
}

double TempoMap::SecondsAt(int64_t tick) const {
    tick = std::clamp<int64_t>(tick, 0, kMaxSongTick);
    const Segment& s = SegmentOfTick(tick);
    const uint64_t elapsed = s.elapsed + static_cast<uint64_t>(tick - s.tick) * s.micros;
    // Whole seconds and the fraction are converted separately, because elapsed can reach 2^60,
    // beyond what a double holds exactly.
    return static_cast<double>(elapsed / divisor_) +
           static_cast<double>(elapsed % divisor_) / static_cast<double>(divisor_);
}

TransportState TempoMap::TransportAt(int64_t sample) const {
    const double seconds = static_cast<double>(sample) / sampleRate_;
    auto it = std::upper_bound(segments_.begin(), segments_.end(), seconds,
                               [](double t, const Segment& s) { return t < s.startSeconds; });
    // Only a negative sample puts the upper bound at begin; it then uses the first segment.
    const Segment& s = *(it == segments_.begin() ? it : it - 1);
    TransportState state;
    state.tempo = 60e6 / s.micros;
    // Quarter position is the segment's start in quarters plus the seconds since its start divided
    // by the seconds per quarter.
    state.quarterPos = static_cast<double>(s.tick) / ticksPerQuarter_ +
                       (seconds - s.startSeconds) * 1e6 / s.micros;

    // Bars are counted from each time-signature change, which a well-made file puts on a bar line.
    const double quarter = state.quarterPos;
    const int32_t ppq = ticksPerQuarter_;
    auto at = std::upper_bound(signatures_.begin(), signatures_.end(), quarter,
                               [ppq](double q, const TimeSignatureChange& c) {
                                   return q < static_cast<double>(c.tick) / ppq;
                               });
    const TimeSignatureChange* sig = &*(at == signatures_.begin() ? at : at - 1);
    const double sigQuarter = static_cast<double>(sig->tick) / ticksPerQuarter_;
    // Bar length in quarters: 3/4 gives 3, 6/8 gives 3, 7/16 gives 1.75.
    const double barQuarters = sig->numerator * 4.0 / sig->denominator;
    state.barStartPos =
        sigQuarter + std::floor((state.quarterPos - sigQuarter) / barQuarters) * barQuarters;
    state.numerator = sig->numerator;
    state.denominator = sig->denominator;
    return state;
}

} // namespace tarvo::render
