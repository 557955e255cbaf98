/*
 * Parses a Standard MIDI File image into a MidiSong. ParseMidiFile checks the MThd header, then
 * walks the chunks and gives each MTrk body to a TrackReader. The reader appends channel messages
 * and collects tempo and time signature changes, all at absolute ticks. The tracks are merged by a
 * stable sort, and the change lists are settled so each starts at tick 0. Every length is compared
 * with the bytes that remain before it is used, and each failure returns false with a message
 * naming the problem and the byte where it lies.
 */
#include "MidiFile.h"

#include "FileBytes.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace tarvo::render {

namespace {

// Two digits at least; a 16-byte buffer holds any 32-bit value in this form.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
    return text;
}

// Chunk identifiers are shown as text when printable, else as hex, so a message about a damaged
// file never prints control characters.
std::string ChunkName(std::span<const uint8_t> id) {
    // One unprintable byte makes all four bytes print as hex; the caller always passes four bytes.
    std::string name;
    for (uint8_t c : id) {
        if (c < 0x20 || c > 0x7E)
            return Hex(id[0]) + " " + Hex(id[1]) + " " + Hex(id[2]) + " " + Hex(id[3]);
        name += static_cast<char>(c);
    }
    return "'" + name + "'";
}

uint32_t BigEndian32(const uint8_t* p) {
    // Bytes 00 00 01 E0 give 480.
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}
uint16_t BigEndian16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Reads the events of one MTrk chunk. Positions in messages are file offsets.
class TrackReader {
public:
    // begin and end are offsets into the whole file, so error positions are file offsets and end
    // bounds every read of this track.
    TrackReader(std::span<const uint8_t> file, size_t begin, size_t end, int32_t trackIndex)
        : file_(file), pos_(begin), end_(end), track_(trackIndex) {}

    bool Read(MidiSong& song, std::vector<TempoChange>& tempos,
              std::vector<TimeSignatureChange>& signatures, std::string& error) {
        // tick sums the delta times from 0 at the track's start; running holds the running status,
        // with 0 meaning none is in effect.
        int64_t tick = 0;
        uint8_t running = 0;
        while (pos_ < end_) {
            // Set before the delta so a bad delta is reported at its own first byte, and set again
            // below so event errors point at the event's first byte.
            eventStart_ = pos_;
            uint32_t delta = 0;
            if (!ReadQuantity(delta, "delta time", error))
                return false;
            tick += delta;
            // Checked after every addition: a delta is below 2^28 and tick was at most 2^36
            // before, so the sum cannot overflow.
            if (tick > kMaxSongTick)
                return Fail(error, "the track runs past " + std::to_string(kMaxSongTick) +
                                       " ticks, which is longer than any song can be");
            if (pos_ >= end_)
                return Fail(error, "the track ends after a delta time, with no event");
            eventStart_ = pos_;
            const uint8_t lead = file_[pos_];
            if (lead == 0xFF) {
                ++pos_;
                // Meta and system-exclusive events cancel running status.
                running = 0;
                bool ended = false;
                if (!ReadMeta(tick, tempos, signatures, ended, error))
                    return false;
                // endTick_ then holds this event's tick, even if channel messages come later in
                // the chunk.
                if (ended) {
                    // Whatever follows the end of the track inside the chunk is not part of it.
                    endTick_ = tick;
                    return true;
                }
                continue;
            }
            if (lead == 0xF0 || lead == 0xF7) {
                ++pos_;
                running = 0;
                uint32_t length = 0;
                if (!ReadQuantity(length, "system-exclusive length", error))
                    return false;
                // Compared with the bytes left rather than pos_ + length, which cannot wrap; pos_
                // is at most end_ here because ReadQuantity never reads past it.
                if (length > end_ - pos_)
                    return Fail(error, "a system-exclusive event of " + std::to_string(length) +
                                           " bytes runs past the end of the track");
                pos_ += length; // the instrument is not sent system-exclusive data
                continue;
            }
            // Only 0xF1 to 0xFE reach this, since 0xF0, 0xF7 and 0xFF were handled above.
            if (lead > 0xF0)
                return Fail(error, "system message " + Hex(lead) +
                                       " cannot appear in a MIDI file (only 0xF0, 0xF7 and 0xFF)");
            uint8_t status = running;
            // A status byte is consumed and becomes the running status; a data byte is left in
            // place and read below as the first data byte of a message with the running status.
            if (lead & 0x80) {
                status = lead;
                running = lead;
                ++pos_;
            } else if (running == 0) {
                return Fail(error, "data byte " + Hex(lead) +
                                       " where a status byte is required (no running status "
                                       "in effect)");
            }
            const uint8_t kind = status & 0xF0;
            // Program change (0xC0 to 0xCF) and channel pressure (0xD0 to 0xDF) carry one data
            // byte, all other channel messages two; 0x90 0x3C 0x64 gives status 0x90, data1 0x3C,
            // data2 0x64.
            const int dataCount = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
            SongEvent event;
            event.tick = tick;
            event.status = status;
            event.track = static_cast<uint16_t>(track_);
            for (int i = 0; i < dataCount; ++i) {
                if (pos_ >= end_)
                    return Fail(error, "the track ends in the middle of a message");
                const uint8_t data = file_[pos_];
                // A byte with the high bit set inside a message is refused rather than taken as
                // the start of a new message.
                if (data & 0x80)
                    return Fail(error, "status byte " + Hex(data) +
                                           " where a data byte of message " + Hex(status) +
                                           " is required");
                (i == 0 ? event.data1 : event.data2) = data;
                ++pos_;
            }
            song.events.push_back(event);
            // Followed per channel message, so a track without an end-of-track event still has an
            // end tick.
            endTick_ = tick;
        }
        // Reaching the chunk's end without an end-of-track event is accepted.
        return true;
    }

    // The tick of the end-of-track event, or of the last event when the track has none.
    int64_t EndTick() const { return endTick_; }

private:
    // Tracks are counted from 1 in messages, from 0 in track_.
    bool Fail(std::string& error, const std::string& what) const {
        error = "track " + std::to_string(track_ + 1) + ", event at byte " +
                std::to_string(eventStart_) + ": " + what;
        return false;
    }

    // Variable-length quantities have at most four bytes (28 bits).
    bool ReadQuantity(uint32_t& value, const char* what, std::string& error) {
        // Each byte adds seven bits, most significant first, and a set high bit means another byte
        // follows: 0x81 0x00 gives 128, and four bytes give at most 0x0FFFFFFF.
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (pos_ >= end_)
                return Fail(error, std::string("the track ends inside a ") + what);
            const uint8_t b = file_[pos_++];
            value = value << 7 | (b & 0x7Fu);
            if (!(b & 0x80))
                return true;
        }
        return Fail(error, std::string("the ") + what +
                               " is a variable-length quantity longer than 4 bytes");
    }

    // The whole body is stepped over before the type is looked at, so an unknown meta event is
    // skipped by its length alone.
    bool ReadMeta(int64_t tick, std::vector<TempoChange>& tempos,
                  std::vector<TimeSignatureChange>& signatures, bool& ended, std::string& error) {
        if (pos_ >= end_)
            return Fail(error, "the track ends inside a meta event");
        const uint8_t type = file_[pos_++];
        uint32_t length = 0;
        if (!ReadQuantity(length, "meta event length", error))
            return false;
        if (length > end_ - pos_)
            return Fail(error, "meta event " + Hex(type) + " of " + std::to_string(length) +
                                   " bytes runs past the end of the track");
        const uint8_t* data = file_.data() + pos_;
        pos_ += length;
        switch (type) {
        case 0x2F:
            ended = true;
            return true;
        case 0x51: {
            if (length != 3)
                return Fail(error, "a tempo event must hold 3 bytes, this one holds " +
                                       std::to_string(length));
            // Microseconds per quarter note, big-endian: 0x07 0xA1 0x20 gives 500000, which is 120
            // beats per minute.
            const uint32_t micros = uint32_t{data[0]} << 16 | uint32_t{data[1]} << 8 | data[2];
            if (micros == 0)
                return Fail(error, "a tempo of 0 microseconds per quarter note");
            tempos.push_back({tick, micros});
            return true;
        }
        case 0x58: {
            if (length < 2)
                return Fail(error,
                            "a time signature event needs at least 2 bytes, this one holds " +
                                std::to_string(length));
            // The denominator is a power of two; beyond 1/64 it is nonsense, not music.
            if (data[0] == 0 || data[1] > 6)
                return Fail(error, "time signature " + std::to_string(data[0]) + "/2^" +
                                       std::to_string(data[1]) + " is not valid");
            // data[1] is the denominator's power of two, so 3 gives 8 and the limit of 6 gives at
            // most 64; bytes after the first two are ignored.
            signatures.push_back({tick, data[0], 1 << data[1]});
            return true;
        }
        default:
            return true; // names, texts, markers, key signatures: nothing to play
        }
    }

    std::span<const uint8_t> file_;
    size_t pos_;
    size_t end_;
    size_t eventStart_ = 0;
    int32_t track_;
    int64_t endTick_ = 0;
};

// Sorts by tick keeping the merge order, then keeps the last entry at each tick.
template <typename Change> void SortAndSettle(std::vector<Change>& changes, const Change& initial) {
    // The sort is stable, so changes at one tick keep their merge order and the loop keeps the
    // last: a tempo at tick 0 in track 2 overrides one at tick 0 in track 1.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& a, const Change& b) { return a.tick < b.tick; });
    std::vector<Change> settled;
    for (const Change& c : changes) {
        if (!settled.empty() && settled.back().tick == c.tick)
            settled.back() = c;
        else
            settled.push_back(c);
    }
    // initial has tick 0 from its defaults, so the list always starts at tick 0 after this.
    if (settled.empty() || settled.front().tick != 0)
        settled.insert(settled.begin(), initial);
    changes = std::move(settled);
}

} // namespace

bool ParseMidiFile(std::span<const uint8_t> bytes, MidiSong& song, std::string& error) {
    // The song is cleared first, so nothing of an earlier parse stays in it.
    song = MidiSong{};
    static constexpr uint8_t kHeaderId[4] = {'M', 'T', 'h', 'd'};
    // Eight bytes are needed for the chunk id and its length.
    if (bytes.size() < 8 || !std::equal(kHeaderId, kHeaderId + 4, bytes.begin())) {
        error = "not a Standard MIDI File: it does not begin with an MThd header chunk";
        return false;
    }
    const uint32_t headerLength = BigEndian32(bytes.data() + 4);
    // Compared with the bytes left rather than 8 + headerLength, which cannot wrap; with the check
    // below, bytes 8 to 13 are sure to lie inside the file.
    if (headerLength > bytes.size() - 8) {
        error = "the MThd header chunk claims " + std::to_string(headerLength) +
                " bytes, but the file holds only " + std::to_string(bytes.size() - 8) +
                " after its header";
        return false;
    }
    if (headerLength < 6) {
        error = "the MThd header chunk is " + std::to_string(headerLength) +
                " bytes long; it needs at least 6";
        return false;
    }
    const uint16_t format = BigEndian16(bytes.data() + 8);
    const uint16_t trackCount = BigEndian16(bytes.data() + 10);
    const uint16_t division = BigEndian16(bytes.data() + 12);
    if (format == 2) {
        error = "format 2 files (independent sequences) are not supported, only formats 0 and 1";
        return false;
    }
    if (format > 2) {
        error = "unknown MIDI file format " + std::to_string(format);
        return false;
    }
    // A set high bit marks SMPTE frames instead of ticks per quarter.
    if (division & 0x8000) {
        error = "SMPTE time division (frames per second) is not supported, only ticks per "
                "quarter note";
        return false;
    }
    if (division == 0) {
        error = "the time division is 0 ticks per quarter note";
        return false;
    }
    if (trackCount == 0) {
        error = "the file declares no tracks";
        return false;
    }
    if (format == 0 && trackCount != 1) {
        error = "a format 0 file must have exactly one track, this one declares " +
                std::to_string(trackCount);
        return false;
    }
    song.format = format;
    song.ticksPerQuarter = division;
    song.trackCount = trackCount;

    std::vector<TempoChange> tempos;
    std::vector<TimeSignatureChange> signatures;
    // Widened before the addition so a large header length cannot wrap in 32 bits.
    size_t pos = 8 + size_t{headerLength};
    int32_t tracksRead = 0;
    // Only MTrk chunks count toward the declared number; other chunks are stepped over.
    while (tracksRead < trackCount) {
        // pos can equal the size exactly when the last chunk ended at the last byte, but never
        // exceeds it, since every chunk length was checked.
        if (pos == bytes.size()) {
            error = "the file ends after " + std::to_string(tracksRead) + " of " +
                    std::to_string(trackCount) + " tracks";
            return false;
        }
        if (bytes.size() - pos < 8) {
            error = "the file ends inside a chunk header at byte " + std::to_string(pos);
            return false;
        }
        const auto id = bytes.subspan(pos, 4);
        const uint32_t length = BigEndian32(bytes.data() + pos + 4);
        const size_t body = pos + 8;
        if (length > bytes.size() - body) {
            error = "chunk " + ChunkName(id) + " at byte " + std::to_string(pos) + " claims " +
                    std::to_string(length) + " bytes, but only " +
                    std::to_string(bytes.size() - body) + " remain in the file";
            return false;
        }
        // Chunks of unknown kinds are skipped, as the file format asks of readers.
        static constexpr uint8_t kTrackId[4] = {'M', 'T', 'r', 'k'};
        if (std::equal(kTrackId, kTrackId + 4, id.begin())) {
            TrackReader reader(bytes, body, body + length, tracksRead);
            if (!reader.Read(song, tempos, signatures, error))
                return false;
            // The song ends where its longest track ends.
            song.endTick = std::max(song.endTick, reader.EndTick());
            ++tracksRead;
        }
        pos = body + length;
    }

    // Tracks were read one after the other: a stable sort by tick is the merge.
    std::stable_sort(song.events.begin(), song.events.end(),
                     [](const SongEvent& a, const SongEvent& b) { return a.tick < b.tick; });
    // The defaults give 500000 microseconds per quarter, 120 beats per minute, and 4/4.
    SortAndSettle(tempos, TempoChange{});
    SortAndSettle(signatures, TimeSignatureChange{});
    song.tempos = std::move(tempos);
    song.timeSignatures = std::move(signatures);
    return true;
}

bool ReadMidiFile(const std::string& path, MidiSong& song, std::string& error) {
    std::vector<uint8_t> bytes;
    // kMaxMidiFileBytes >> 20 is 16, so the message reads "is larger than 16 MiB".
    const std::string tooLarge = " is larger than " + std::to_string(kMaxMidiFileBytes >> 20) +
                                 " MiB; that is no MIDI file to render";
    if (!ReadFileBytes(path, kMaxMidiFileBytes, tooLarge, bytes, error))
        return false;
    if (!ParseMidiFile(bytes, song, error)) {
        // Only parse errors get the path added here; ReadFileBytes already names it in its own
        // messages.
        error = path + ": " + error;
        return false;
    }
    return true;
}

} // namespace tarvo::render
