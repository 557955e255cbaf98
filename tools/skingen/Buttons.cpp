// The push buttons, program arrows, the three-way sync switch and the MIDI lamp.

#include "tools/skingen/Palette.h"
#include "tools/skingen/Parts.h"
#include "tools/skingen/SkinImages.h"

#include <cmath>

namespace skingen {

// Draws the sprite strips for the buttons, the program arrows, the sync switch and the lamp onto a
// canvas that the caller supplies. Frames are stacked top to bottom, so frame n starts n frame
// heights down: 18 pixels for buttons and arrows, 43 for the sync switch. The button and arrow
// seats come from DrawKey, with the pressed frame after the resting one. The drawing covers 42 x
// 36 for buttons, 18 x 36 for arrows, 34 x 129 for the switch and 8 x 8 for the lamp.
void DrawButtonFrames(Canvas& canvas) {
    cairo_t* cr = canvas.Context();
    DrawKey(cr, 0.0, 0.0, 42.0, 18.0, false);
    DrawKey(cr, 0.0, 18.0, 42.0, 18.0, true);
}

void DrawArrowFrames(Canvas& canvas, bool pointsRight) {
    cairo_t* cr = canvas.Context();
    for (int frame = 0; frame < 2; ++frame) {
        const bool pressed = frame == 1;
        const double y = 18.0 * frame;
        DrawKey(cr, 0.0, y, 18.0, 18.0, pressed);
        // The pressed arrow sinks half a pixel so it looks pushed in. For frame 1, cy = 18 + 9 +
        // 0.5 = 27.5.
        const double cx = 9.0, cy = y + 9.0 + (pressed ? 0.5 : 0.0);
        // s mirrors the triangle about cx. With s = 1 the tip is at 12.5 and the base at 6.5; with
        // s = -1 the tip is at 5.5 and the base at 11.5.
        const double s = pointsRight ? 1.0 : -1.0;
        cairo_move_to(cr, cx + 3.5 * s, cy);
        cairo_line_to(cr, cx - 2.5 * s, cy - 4.0);
        cairo_line_to(cr, cx - 2.5 * s, cy + 4.0);
        cairo_close_path(cr);
        if (pressed) {
            SetColour(cr, Rgb8(255, 214, 150));
        } else {
            SetColour(cr, palette::kPrint, 0.85);
        }
        cairo_fill(cr);
    }
}

void DrawSyncFrames(Canvas& canvas) {
    cairo_t* cr = canvas.Context();
    // Indexed by segment. Frame n shows position n lit, so the frame number is the switch
    // position.
    static const char* const kNames[] = {"OFF", "SOFT", "HARD"};
    const double w = 34.0, h = 43.0;
    const Font font{8.0, true, 1.0};
    for (int frame = 0; frame < 3; ++frame) {
        // Frame 2 starts at 86, and the whole strip is 129 pixels tall.
        const double top = frame * h;
        // Recess holding three stacked segments.
        RoundedRect(cr, 0.5, top + 0.5, w - 1.0, h - 1.0, 3.0);
        SetColour(cr, Rgb8(6, 7, 9), 0.95);
        cairo_fill(cr);
        for (int segment = 0; segment < 3; ++segment) {
            const bool lit = segment == frame;
            // Each segment sits inside the third of the frame that selects it.
            const double sy = top + segment * h / 3.0 + 1.5, sh = h / 3.0 - 2.5;
            RoundedRect(cr, 2.0, sy, w - 4.0, sh, 2.0);
            cairo_pattern_t* face = cairo_pattern_create_linear(0.0, sy, 0.0, sy + sh);
            if (lit) {
                AddStop(face, 0.0, Rgb8(120, 72, 22));
                AddStop(face, 1.0, Rgb8(168, 98, 26));
            } else {
                AddStop(face, 0.0, Rgb8(62, 68, 78));
                AddStop(face, 1.0, Rgb8(40, 45, 53));
            }
            UsePattern(cr, face);
            cairo_fill(cr);
            cairo_set_line_width(cr, 1.0);
            if (lit) {
                RoundedRect(cr, 2.5, sy + 0.5, w - 5.0, sh - 1.0, 1.5);
                SetColour(cr, palette::kAmber, 0.9);
                cairo_stroke(cr);
            } else {
                cairo_move_to(cr, 4.0, sy + 0.5);
                cairo_line_to(cr, w - 4.0, sy + 0.5);
                SetColour(cr, palette::kHighlight, 0.22);
                cairo_stroke(cr);
            }
            // A baseline 3 pixels below the segment's middle roughly centres the 8-pixel capitals
            // vertically.
            DrawText(cr, kNames[segment], w / 2.0, sy + sh / 2.0 + 3.0, font, Align::Centre,
                     lit ? Rgb8(255, 240, 214) : palette::kPrintDim, lit ? 1.0 : 0.85);
        }
    }
}

void DrawLamp(Canvas& canvas) {
    cairo_t* cr = canvas.Context();
    // A round lens, hot in the middle, falling off to a red-amber edge; transparent outside.
    cairo_pattern_t* lens = cairo_pattern_create_radial(3.4, 3.2, 0.2, 4.0, 4.0, 4.0);
    AddStop(lens, 0.0, Rgb8(255, 250, 220));
    AddStop(lens, 0.35, Rgb8(255, 186, 70));
    AddStop(lens, 0.8, Rgb8(232, 96, 20));
    // A zero alpha on the last stop lets the rim fade into the panel instead of ending on a hard
    // edge.
    AddStop(lens, 1.0, Rgb8(180, 60, 10), 0.0);
    UsePattern(cr, lens);
    cairo_arc(cr, 4.0, 4.0, 4.0, 0.0, 2.0 * M_PI);
    cairo_fill(cr);
}

} // namespace skingen
