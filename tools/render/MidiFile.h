#pragma once
// Standard MIDI File reader for the render tool: formats 0 and 1 with a ticks-per-quarter time
// base. The file is untrusted input: every length and every byte is checked, and a damaged file
// yields a message that names the problem and where it is, never a crash.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarvo::render {

// One channel message (note, controller, pitch bend, ...) with its time in ticks.
struct SongEvent {
    int64_t tick = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0; // 0 for the two-byte messages (program change, channel pressure)
    uint16_t track = 0;
};

struct TempoChange {
    int64_t tick = 0;
    uint32_t microsPerQuarter = 500000;
};

struct TimeSignatureChange {
    int64_t tick = 0;
    int32_t numerator = 4;
    int32_t denominator = 4;
};

struct MidiSong {
    int32_t format = 0;
    int32_t ticksPerQuarter = 0;
    int32_t trackCount = 0;
    // All channel messages of all tracks in time order. Messages at the same tick keep the order
    // of their tracks in the file and, within a track, their order in the track.
    std::vector<SongEvent> events;
    // Time-ordered, one entry per tick, the first at tick 0 (120 beats per minute and 4/4 when the
    // file sets nothing there). Of several changes at one tick the last one in merge order counts.
    std::vector<TempoChange> tempos;
    std::vector<TimeSignatureChange> timeSignatures;
    // The latest end-of-track (or last event of a track that has none), in ticks.
    int64_t endTick = 0;
};

// Absolute times beyond this are refused: it keeps the tick-to-sample arithmetic inside 64 bits
// and is far beyond any song (over 24 days at 960 ticks per quarter and 30 beats per minute).
static constexpr int64_t kMaxSongTick = int64_t{1} << 36;
// Files larger than this are refused before they are read.
static constexpr uint64_t kMaxMidiFileBytes = 16u << 20;

// Parses a whole file image. False with `error` set for anything that is not a well-formed
// format 0 or 1 file; `song` is then left unspecified.
bool ParseMidiFile(std::span<const uint8_t> bytes, MidiSong& song, std::string& error);

// Reads and parses the file at `path`.
bool ReadMidiFile(const std::string& path, MidiSong& song, std::string& error);

} // namespace tarvo::render
