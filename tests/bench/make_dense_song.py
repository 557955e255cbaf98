#!/usr/bin/env python3
"""Writes a dense MIDI song for the render benchmark: many notes at once on one channel.

A format 0 Standard MIDI File, 120 beats per minute, 24 bars (48 seconds): every half bar a chord
of 12 notes spread over four octaves is struck and held for a whole bar, so up to 24 notes sound
at once, while an arpeggio of sixteenth notes runs on top. The output is the same byte for byte
on every run.

usage: make_dense_song.py OUTPUT.mid
"""

import struct
import sys

PPQ = 480
BARS = 24
HALF_BAR = 2 * PPQ

# Chord roots, one per half bar, cycling; each chord stacks root, fifth and tenth over 4 octaves.
ROOTS = [36, 41, 43, 38, 36, 45, 40, 43]
STACK = [0, 7, 16, 12, 19, 28, 24, 31, 40, 36, 43, 52]


def var_len(value):
    assert value >= 0
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def song_events():
    events = []  # (tick, order, bytes): note-offs sort before note-ons at the same tick
    for half in range(BARS * 2):
        start = half * HALF_BAR
        root = ROOTS[half % len(ROOTS)]
        for n, step in enumerate(STACK):
            note = root + step
            velocity = 70 + (n * 5) % 40
            events.append((start, 1, bytes([0x90, note, velocity])))
            events.append((start + 2 * HALF_BAR - 10, 0, bytes([0x80, note, 0])))
        for k in range(8):  # sixteenth-note arpeggio over two octaves above the chord
            note = root + 48 + STACK[k % 6]
            at = start + k * PPQ // 4
            events.append((at, 1, bytes([0x90, note, 90])))
            events.append((at + PPQ // 4 - 5, 0, bytes([0x80, note, 0])))
    events.sort(key=lambda e: (e[0], e[1]))
    return events


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    track = bytearray()
    track += b"\x00\xff\x51\x03" + (500000).to_bytes(3, "big")  # 120 beats per minute
    last = 0
    for tick, _, data in song_events():
        track += var_len(tick - last) + data
        last = tick
    track += var_len(PPQ) + b"\xff\x2f\x00"  # end of track a beat after the last note-off
    with open(sys.argv[1], "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, PPQ))
        f.write(b"MTrk" + struct.pack(">I", len(track)) + track)
    return 0


if __name__ == "__main__":
    sys.exit(main())
