// The MIDI file reader and the tempo map: what a well-formed file turns into, and a table of
// damaged files that must each be refused with a message instead of a crash or a hang.

#include "MidiFile.h"
#include "TempoMap.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace tarvo::render {
namespace {

using Bytes = std::vector<uint8_t>;

void Append(Bytes& out, std::initializer_list<uint8_t> bytes) { out.insert(out.end(), bytes); }
void Append32(Bytes& out, uint32_t v) {
    Append(out, {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

Bytes Header(uint16_t format, uint16_t tracks, uint16_t division) {
    Bytes h = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    Append(h, {uint8_t(format >> 8), uint8_t(format), uint8_t(tracks >> 8), uint8_t(tracks),
               uint8_t(division >> 8), uint8_t(division)});
    return h;
}

Bytes Track(const Bytes& body) {
    Bytes t = {'M', 'T', 'r', 'k'};
    Append32(t, static_cast<uint32_t>(body.size()));
    t.insert(t.end(), body.begin(), body.end());
    return t;
}

Bytes File(uint16_t format, uint16_t division, std::initializer_list<Bytes> trackBodies) {
    Bytes f = Header(format, static_cast<uint16_t>(trackBodies.size()), division);
    for (const Bytes& body : trackBodies) {
        const Bytes t = Track(body);
        f.insert(f.end(), t.begin(), t.end());
    }
    return f;
}

const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

Bytes WithEnd(Bytes body) {
    body.insert(body.end(), kEndOfTrack.begin(), kEndOfTrack.end());
    return body;
}

MidiSong Parse(const Bytes& file) {
    MidiSong song;
    std::string error;
    EXPECT_TRUE(ParseMidiFile(file, song, error)) << error;
    return song;
}

struct Ev {
    int64_t tick;
    uint8_t status, data1, data2;
    uint16_t track;
    bool operator==(const Ev&) const = default;
};
std::vector<Ev> Events(const MidiSong& song) {
    std::vector<Ev> out;
    for (const SongEvent& e : song.events)
        out.push_back({e.tick, e.status, e.data1, e.data2, e.track});
    return out;
}
void PrintTo(const Ev& e, std::ostream* os) {
    *os << "{tick " << e.tick << ", " << std::hex << int(e.status) << " " << int(e.data1) << " "
        << int(e.data2) << std::dec << ", track " << e.track << "}";
}

TEST(MidiFile, Format0WithRunningStatusSysexAndMeta) {
    const Bytes body = {
        0x00, 0x90, 0x3C, 0x64,             // note on
        0x60, 0x3E, 0x50,                   // running status: another note on
        0x00, 0xC1, 0x05,                   // program change (one data byte)
        0x10, 0x07,                         // running status on a two-byte message
        0x00, 0xF0, 0x03, 0x7E, 0x01, 0xF7, // system exclusive, skipped
        0x00, 0xF7, 0x81, 0x00,             // escape with a two-byte length (128 bytes)
    };
    Bytes withEscape = body;
    withEscape.insert(withEscape.end(), 128, 0x11);
    Append(withEscape, {0x00, 0xFF, 0x01, 0x02, 'h', 'i'}); // text meta, skipped
    Append(withEscape, {0x20, 0xE3, 0x00, 0x40});           // pitch bend
    Append(withEscape, {0x81, 0x00, 0xFF, 0x2F, 0x00});     // end of track 128 ticks later
    const MidiSong song = Parse(File(0, 96, {withEscape}));
    EXPECT_EQ(song.format, 0);
    EXPECT_EQ(song.ticksPerQuarter, 96);
    const std::vector<Ev> expected = {
        {0, 0x90, 0x3C, 0x64, 0}, {0x60, 0x90, 0x3E, 0x50, 0}, {0x60, 0xC1, 0x05, 0, 0},
        {0x70, 0xC1, 0x07, 0, 0}, {0x90, 0xE3, 0x00, 0x40, 0},
    };
    EXPECT_EQ(Events(song), expected);
    EXPECT_EQ(song.endTick, 0x90 + 128);
    ASSERT_EQ(song.tempos.size(), 1u); // none in the file: 120 beats per minute from the start
    EXPECT_EQ(song.tempos[0].microsPerQuarter, 500000u);
    ASSERT_EQ(song.timeSignatures.size(), 1u);
    EXPECT_EQ(song.timeSignatures[0].numerator, 4);
}

TEST(MidiFile, Format1MergesTracksInTimeOrderAndKeepsTrackOrderAtEqualTicks) {
    const Bytes tempoTrack = WithEnd({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, // 500000
                                      0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08});
    const Bytes first = WithEnd({0x00, 0x90, 0x40, 0x60,    // tick 0
                                 0x00, 0xB0, 0x40, 0x7F,    // tick 0, after the note in this track
                                 0x0A, 0x80, 0x40, 0x00});  // tick 10
    const Bytes second = WithEnd({0x00, 0x91, 0x30, 0x60,   // tick 0
                                  0x05, 0x81, 0x30, 0x00,   // tick 5
                                  0x05, 0x91, 0x32, 0x60}); // tick 10, after track 1's tick 10
    const MidiSong song = Parse(File(1, 480, {tempoTrack, first, second}));
    const std::vector<Ev> expected = {
        {0, 0x90, 0x40, 0x60, 1}, {0, 0xB0, 0x40, 0x7F, 1},  {0, 0x91, 0x30, 0x60, 2},
        {5, 0x81, 0x30, 0x00, 2}, {10, 0x80, 0x40, 0x00, 1}, {10, 0x91, 0x32, 0x60, 2},
    };
    EXPECT_EQ(Events(song), expected);
    EXPECT_EQ(song.endTick, 10);
    ASSERT_EQ(song.timeSignatures.size(), 1u);
    EXPECT_EQ(song.timeSignatures[0].numerator, 3);
    EXPECT_EQ(song.timeSignatures[0].denominator, 4);
}

TEST(MidiFile, UnknownChunksAreSkippedAndExtraHeaderBytesIgnored) {
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 0, 0, 1, 0, 96, 0xAA, 0xBB};
    Append(file, {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2});
    const Bytes track = Track(WithEnd({0x00, 0x90, 0x3C, 0x64}));
    file.insert(file.end(), track.begin(), track.end());
    EXPECT_EQ(Parse(file).events.size(), 1u);
}

// Tempo changes anywhere in a format 1 file apply to all tracks; the last one at a tick counts.
TEST(TempoMap, TicksBecomeSamplesThroughTheTempoMapExactly) {
    const Bytes tempoTrack = WithEnd({
        0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,       // tick 0: 1 s per quarter (60 bpm)
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,       // tick 0 again: 0.5 s (120 bpm) wins
        0x81, 0x40, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90, // tick 192: 0.25 s (240 bpm)
        0x60, 0xFF, 0x51, 0x03, 0x05, 0x16, 0x15,       // tick 288: 333333 µs (≈180 bpm)
    });
    const MidiSong song = Parse(File(1, 96, {tempoTrack, WithEnd({})}));
    ASSERT_EQ(song.tempos.size(), 3u);

    const TempoMap at44k(song, 44100);
    EXPECT_EQ(at44k.SampleAt(0), 0);
    EXPECT_EQ(at44k.SampleAt(96), 22050);         // 0.5 s
    EXPECT_EQ(at44k.SampleAt(192), 44100);        // 1.0 s
    EXPECT_EQ(at44k.SampleAt(240), 44100 + 5512); // 1.125 s = 49612.5 samples, rounded down
    EXPECT_EQ(at44k.SampleAt(288), 55125);        // 1.25 s
    // 96 ticks at 333333 µs per quarter after 1.25 s: 1.583333 s exactly = 69825 - 0.0147 samples.
    EXPECT_EQ(at44k.SampleAt(384), 69824);
    EXPECT_DOUBLE_EQ(at44k.SecondsAt(384), 1.583333);

    // A thousand quarters later the integer sum has not drifted: 1.25 s + 1000 × 0.333333 s.
    const TempoMap at48k(song, 48000);
    EXPECT_EQ(at48k.SampleAt(288 + 96 * 1000), int64_t{1250000 + 333333000} * 48000 / 1000000);

    // The transport: quarter position and tempo at a sample, bars counted in 4/4.
    const TransportState t = at44k.TransportAt(49612);
    EXPECT_NEAR(t.quarterPos, 2.5, 1e-4);
    EXPECT_DOUBLE_EQ(t.tempo, 240.0);
    EXPECT_DOUBLE_EQ(t.barStartPos, 0.0);
    EXPECT_NEAR(at44k.TransportAt(69825).quarterPos, 4.0, 1e-4);
}

TEST(TempoMap, BarStartsFollowTimeSignatureChanges) {
    // 3/4 from the start, 6/8 from quarter 6 (tick 576).
    const Bytes tempoTrack = WithEnd({0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08, 0x84, 0x40,
                                      0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08});
    const MidiSong song = Parse(File(1, 96, {tempoTrack}));
    const TempoMap map(song, 1000); // 120 bpm: 500 samples per quarter
    struct Case {
        int64_t sample;
        double barStart;
        int32_t numerator, denominator;
    };
    for (const Case& c : {Case{0, 0.0, 3, 4}, Case{1499, 0.0, 3, 4}, Case{1500, 3.0, 3, 4},
                          Case{2999, 3.0, 3, 4}, Case{3000, 6.0, 6, 8}, Case{4600, 9.0, 6, 8}}) {
        const TransportState t = map.TransportAt(c.sample);
        EXPECT_DOUBLE_EQ(t.barStartPos, c.barStart) << "sample " << c.sample;
        EXPECT_EQ(t.numerator, c.numerator) << "sample " << c.sample;
        EXPECT_EQ(t.denominator, c.denominator) << "sample " << c.sample;
    }
}

struct Damaged {
    const char* name;
    Bytes file;
    const char* message; // a part of the expected message
};

Bytes OneTrack(const Bytes& body) { return File(0, 96, {body}); }

// 257 deltas of the largest quantity reach past the longest song we accept.
Bytes EndlessTrack() {
    Bytes body;
    for (int i = 0; i < 257; ++i)
        Append(body, {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0x00});
    return OneTrack(body);
}

TEST(MidiFile, DamagedFilesAreRefusedWithAMessage) {
    Bytes shortHeader = Header(0, 1, 96);
    shortHeader[7] = 4; // declares a 4-byte header
    Bytes cutHeader = Header(0, 1, 96);
    cutHeader[7] = 40;
    Bytes longTrack = OneTrack(WithEnd({}));
    longTrack[21] = 0x20; // the track claims 32 bytes, 4 are there
    Bytes cutChunkHeader = Header(0, 1, 96);
    Append(cutChunkHeader, {'M', 'T', 'r', 'k', 0, 0});
    Bytes missingTrack = File(1, 96, {WithEnd({})});
    missingTrack[11] = 2; // declares two tracks, has one

    const std::vector<Damaged> cases = {
        {"empty", {}, "MThd"},
        {"another format", {'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E'}, "MThd"},
        {"header shorter than 6", shortHeader, "needs at least 6"},
        {"header past the end", cutHeader, "claims 40 bytes"},
        {"format 2", File(2, 96, {WithEnd({})}), "format 2"},
        {"unknown format", File(3, 96, {WithEnd({})}), "unknown MIDI file format 3"},
        {"SMPTE division", File(1, 0xE728, {WithEnd({})}), "SMPTE"},
        {"zero division", File(1, 0, {WithEnd({})}), "0 ticks"},
        {"no tracks", Header(1, 0, 96), "no tracks"},
        {"format 0, two tracks", File(0, 96, {WithEnd({}), WithEnd({})}), "exactly one track"},
        {"missing track", missingTrack, "ends after 1 of 2 tracks"},
        {"track past the end", longTrack, "claims 32 bytes"},
        {"cut chunk header", cutChunkHeader, "inside a chunk header"},
        {"5-byte quantity", OneTrack({0x81, 0x81, 0x81, 0x81, 0x00, 0x90, 0x3C, 0x40}),
         "longer than 4 bytes"},
        {"cut delta time", OneTrack({0x00, 0x90, 0x3C, 0x40, 0x81}), "inside a delta time"},
        {"delta without event", OneTrack({0x00, 0x90, 0x3C, 0x40, 0x00}), "no event"},
        {"data without status", OneTrack({0x00, 0x3C, 0x40}), "no running status"},
        {"running status after meta",
         OneTrack({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x00, 0x00, 0x3E, 0x40}),
         "no running status"},
        {"running status after sysex",
         OneTrack({0x00, 0x90, 0x3C, 0x40, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0x3E, 0x40}),
         "no running status"},
        {"cut message", OneTrack({0x00, 0x90, 0x3C}), "middle of a message"},
        {"status for data", OneTrack({0x00, 0x90, 0x3C, 0x90, 0x3C, 0x40}), "data byte"},
        {"meta past the end", OneTrack({0x00, 0xFF, 0x01, 0x10, 'a'}), "runs past"},
        {"cut meta length", OneTrack({0x00, 0xFF, 0x01, 0x80}), "meta event length"},
        {"cut meta type", OneTrack({0x00, 0xFF}), "inside a meta event"},
        {"sysex past the end", OneTrack({0x00, 0xF0, 0x05, 0x01}), "system-exclusive"},
        {"tempo of 2 bytes", OneTrack({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}), "3 bytes"},
        {"tempo 0", OneTrack({0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00}), "tempo of 0"},
        {"time signature 4/2^7", OneTrack({0x00, 0xFF, 0x58, 0x04, 0x04, 0x07, 0x18, 0x08}),
         "not valid"},
        {"time signature 0/4", OneTrack({0x00, 0xFF, 0x58, 0x04, 0x00, 0x02, 0x18, 0x08}),
         "not valid"},
        {"real-time byte", OneTrack({0x00, 0xF8}), "system message 0xF8"},
        {"endless track", EndlessTrack(), "longer than any song"},
    };
    for (const Damaged& c : cases) {
        MidiSong song;
        std::string error;
        EXPECT_FALSE(ParseMidiFile(c.file, song, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos)
            << c.name << ": the message was \"" << error << "\"";
    }
}

// Every cut short copy of a good file is refused: some declared length no longer fits.
TEST(MidiFile, EveryTruncationOfAGoodFileIsRefused) {
    const Bytes file = File(1, 96,
                            {WithEnd({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}),
                             WithEnd({0x00, 0x90, 0x3C, 0x64, 0x60, 0x3E, 0x50, 0x00, 0xF0, 0x02,
                                      0x01, 0xF7, 0x81, 0x00, 0x80, 0x3C, 0x00})});
    Parse(file);
    for (size_t n = 0; n < file.size(); ++n) {
        MidiSong song;
        std::string error;
        EXPECT_FALSE(ParseMidiFile(std::span(file).first(n), song, error)) << n << " bytes";
        EXPECT_FALSE(error.empty());
    }
}

TEST(MidiFile, ReadingAMissingFileFailsWithItsName) {
    MidiSong song;
    std::string error;
    EXPECT_FALSE(ReadMidiFile("/nonexistent/song.mid", song, error));
    EXPECT_NE(error.find("/nonexistent/song.mid"), std::string::npos);
}

} // namespace
} // namespace tarvo::render
