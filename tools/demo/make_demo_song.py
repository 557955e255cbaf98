#!/usr/bin/env python3
"""Writes the demo song for tarvo-render: resources/demo/demo.mid.

A format 1 Standard MIDI File with a tempo track and three instrument tracks (chords on channel 1
with the sustain pedal, bass on channel 2 with pitch-bend slides, melody on channel 3 with the
modulation wheel), 13 bars in A minor, about 32 seconds: 8 bars at 92 beats per minute, then
5 bars at 104. The output is the same byte for byte on every run.

usage: make_demo_song.py [OUTPUT.mid]
"""

import os
import struct
import sys

PPQ = 480
BAR = 4 * PPQ

# Chord voicings, bass roots and chord names, one per bar.
CHORDS = {
    "Am": ([57, 60, 64], 45),
    "F": ([57, 60, 65], 41),
    "C": ([55, 60, 64], 48),
    "G": ([55, 59, 62], 43),
    "E": ([56, 59, 64], 40),
    "Dm": ([57, 62, 65], 38),
}
PROGRESSION = ["Am", "F", "C", "G", "Am", "F", "C", "E", "Dm", "G", "C", "E", "Am"]
FAST_FROM_BAR = 8  # zero-based: bars 9 to 13 are faster and busier

# Melody per bar: (start beat, length in beats, note).
MELODY = [
    [(0, 1.5, 76), (1.5, 0.5, 74), (2, 1, 72), (3, 1, 71)],
    [(0, 2, 69), (2, 1, 72), (3, 1, 77)],
    [(0, 1.5, 76), (1.5, 0.5, 79), (2, 2, 76)],
    [(0, 1, 74), (1, 1, 71), (2, 2, 67)],
    [(0, 1, 69), (1, 1, 72), (2, 1, 76), (3, 1, 81)],
    [(0, 1.5, 81), (1.5, 0.5, 79), (2, 2, 77)],
    [(0, 1, 76), (1, 1, 79), (2, 1, 84), (3, 1, 79)],
    [(0, 3, 80), (3, 1, 83)],
    [(0, 1, 81), (1, 0.5, 77), (1.5, 0.5, 74), (2, 2, 77)],
    [(0, 1, 79), (1, 0.5, 74), (1.5, 0.5, 71), (2, 2, 74)],
    [(0, 1, 76), (1, 1, 79), (2, 1, 84), (3, 1, 88)],
    [(0, 2, 86), (2, 1, 83), (3, 1, 80)],
    [(0, 4, 81)],
]
SWELL_BARS = {7, 12}  # long melody notes get a modulation-wheel swell

END = len(PROGRESSION) * BAR


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def track_chunk(events):
    """events: (tick, order, bytes). Channel messages use running status; the end of track is
    appended at END."""
    events = sorted(events, key=lambda e: (e[0], e[1]))
    data = bytearray()
    now = 0
    running = None
    for tick, _, message in events:
        data += vlq(tick - now)
        now = tick
        status = message[0]
        if status < 0xF0 and status == running:
            data += message[1:]
        else:
            data += message
            running = status if status < 0xF0 else None
    data += vlq(END - now) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def meta(kind, payload):
    return bytes([0xFF, kind]) + vlq(len(payload)) + payload


def tempo(bpm):
    return meta(0x51, (round(60_000_000 / bpm)).to_bytes(3, "big"))


def beat(bar, beats):
    return bar * BAR + round(beats * PPQ)


def tempo_track():
    return [
        (0, 0, meta(0x03, b"Tarvo demo")),
        (0, 1, meta(0x58, bytes([4, 2, 24, 8]))),
        (0, 2, tempo(92)),
        (FAST_FROM_BAR * BAR, 0, tempo(104)),
    ]


def chord_track():
    ch = 0
    ev = [(0, 0, meta(0x03, b"Chords"))]
    for bar, name in enumerate(PROGRESSION):
        notes, _ = CHORDS[name]
        start = bar * BAR
        last = bar == len(PROGRESSION) - 1
        held = BAR - 1 if last else 2 * PPQ
        for i, n in enumerate(notes):
            ev.append((start, 2 + i, bytes([0x90 | ch, n, 70 + 4 * i])))
            ev.append((start + held, 1, bytes([0x80 | ch, n, 64])))
        # Pedal down just after the chord, up just before the next one.
        ev.append((start + 10, 5, bytes([0xB0 | ch, 64, 127])))
        ev.append((start + BAR - 20, 5, bytes([0xB0 | ch, 64, 0])))
    return ev


def bass_track():
    ch = 1
    ev = [(0, 0, meta(0x03, b"Bass"))]
    for bar, name in enumerate(PROGRESSION):
        _, root = CHORDS[name]
        if bar >= FAST_FROM_BAR:
            pattern = [(b / 2, 0.45, root + (12 if b % 4 == 3 else 0)) for b in range(8)]
        else:
            pattern = [(0, 0.9, root), (1.5, 0.4, root), (2, 0.9, root + 7), (3, 0.9, root)]
        for start, length, note in pattern:
            on = beat(bar, start)
            ev.append((on, 2, bytes([0x90 | ch, note, 96 if start == 0 else 84])))
            ev.append((on + round(length * PPQ), 1, bytes([0x80 | ch, note, 64])))
    # Slides: a bend up over the last eighth of bar 4, a bend down into bar 13; back to centre at
    # the next downbeat.
    for bar, direction in ((3, 1), (11, -1)):
        start = beat(bar, 3.5)
        for step in range(9):
            value = 0x2000 + direction * step * 0x1FF
            ev.append((start + step * 24, 3, bytes([0xE0 | ch, value & 0x7F, value >> 7])))
        ev.append(((bar + 1) * BAR, 0, bytes([0xE0 | ch, 0x00, 0x40])))
    return ev


def melody_track():
    ch = 2
    ev = [(0, 0, meta(0x03, b"Melody"))]
    for bar, notes in enumerate(MELODY):
        for start, length, note in notes:
            on = beat(bar, start)
            ev.append((on, 2, bytes([0x90 | ch, note, 100 if start == 0 else 88])))
            ev.append((on + round(length * PPQ) - 20, 1, bytes([0x80 | ch, note, 64])))
        if bar in SWELL_BARS:
            # The wheel rises over two beats in sixteenths and falls back at the bar's end.
            for step in range(9):
                ev.append((beat(bar, 0.5 + step * 0.25), 3, bytes([0xB0 | ch, 1, step * 12])))
            ev.append((beat(bar, 3.9), 3, bytes([0xB0 | ch, 1, 0])))
    return ev


def song():
    tracks = [tempo_track(), chord_track(), bass_track(), melody_track()]
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), PPQ)
    return header + b"".join(track_chunk(t) for t in tracks)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "resources", "demo", "demo.mid")
    path = sys.argv[1] if len(sys.argv) > 1 else default
    with open(path, "wb") as f:
        f.write(song())


if __name__ == "__main__":
    main()
