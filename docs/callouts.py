#!/usr/bin/python3
"""Draws the manual's editor tour pictures: numbered markers on the editor screenshot
(docs/images/editor-callouts.png) and lettered markers on an enlarged MASTER section
(docs/images/master-callouts.png). The manual's tour explains each marker.

Run it after the screenshot docs/editor.png has changed (needs Debian's python3-pil):
    /usr/bin/python3 docs/callouts.py
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

DOCS = os.path.dirname(os.path.abspath(__file__))
FONT = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"

# Marker centres in editor pixels, placed on empty panel beside what they point at.
EDITOR_MARKERS = [
    ("1", 116, 17),  # OSCILLATOR 1
    ("2", 252, 17),  # OSCILLATOR 2
    ("3", 296, 74),  # filter 1 input levels
    ("4", 300, 146),  # filter 1 mode
    ("5", 556, 232),  # cutoff, resonance, cutoff modulation
    ("6", 556, 344),  # filter 1 output: pan, amplitude, level
    ("7", 856, 17),  # FILTER 2
    ("8", 1076, 17),  # LFO 1 (2 and 3 alike)
    ("9", 414, 440),  # MASTER
    ("10", 632, 440),  # ENVELOPE 1 (AMP)
    ("11", 854, 440),  # ENVELOPE 2 (3 alike)
    ("12", 58, 292),  # a source selector
]

# The MASTER section, enlarged: crop box in editor pixels and the enlargement.
MASTER_BOX = (0, 425, 440, 586)
MASTER_SCALE = 2
MASTER_MARKERS = [
    ("A", 151, 452),  # previous / next program
    ("B", 173, 452),  # program number (menu)
    ("C", 300, 452),  # program name
    ("D", 160, 569),  # VOLUME
    ("E", 216, 569),  # PB RANGE
    ("F", 272, 569),  # GLIDE
    ("G", 298, 516),  # voices display
    ("H", 298, 535),  # UNISON
    ("I", 298, 552),  # FREE
    ("J", 416, 496),  # MENU
    ("K", 357, 524),  # LEARN
    ("L", 357, 552),  # CLIP
    ("M", 420, 560),  # MIDI lamp
    ("N", 10, 507),  # version
]


def draw_markers(image, markers, scale, radius):
    draw = ImageDraw.Draw(image)
    font = ImageFont.truetype(FONT, int(radius * 1.25))
    for text, x, y in markers:
        cx, cy = x * scale, y * scale
        box = (cx - radius, cy - radius, cx + radius, cy + radius)
        draw.ellipse(box, fill=(255, 200, 40), outline=(20, 20, 20), width=2)
        draw.text((cx, cy + 1), text, font=font, fill=(10, 10, 10), anchor="mm")


def main():
    screenshot = Image.open(os.path.join(DOCS, "editor.png")).convert("RGB")
    out = os.path.join(DOCS, "images")
    os.makedirs(out, exist_ok=True)

    editor = screenshot.copy()
    draw_markers(editor, EDITOR_MARKERS, 1, 10)
    editor.save(os.path.join(out, "editor-callouts.png"), optimize=True)

    left, top, right, bottom = MASTER_BOX
    master = screenshot.crop(MASTER_BOX).resize(
        ((right - left) * MASTER_SCALE, (bottom - top) * MASTER_SCALE), Image.LANCZOS)
    shifted = [(t, x - left, y - top) for t, x, y in MASTER_MARKERS]
    draw_markers(master, shifted, MASTER_SCALE, 13)
    master.save(os.path.join(out, "master-callouts.png"), optimize=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
