// The little glass screens: the picture selectors for waves and filter modes, the filter
// response view, and the digits of the voices display.

#include "tools/skingen/Palette.h"
#include "tools/skingen/Parts.h"
#include "tools/skingen/Pictograms.h"
#include "tools/skingen/SkinImages.h"

#include <cmath>
#include <functional>

namespace skingen {

namespace {

constexpr Colour kTrace = Rgb8(255, 178, 80);

// Strokes the current path as a glowing trace.
void StrokeTrace(cairo_t* cr, double width) {
    // Round joins and caps keep the corners and vertical jumps of the waves from sticking out as
    // spikes.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The wide stroke is a dim halo, 1.3 wider on each side. stroke_preserve keeps the path, so
    // the thin bright line can be drawn over it.
    cairo_set_line_width(cr, width + 2.6);
    SetColour(cr, palette::kAmberDeep, 0.28);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, width);
    SetColour(cr, kTrace);
    cairo_stroke(cr);
}

// A row of dots under the picture: which of the `count` positions is shown.
void PositionDots(cairo_t* cr, double cx, double y, int count, int lit) {
    const double spacing = 3.6;
    // The dots are centred on cx. With count 5 and spacing 3.6 they fall from cx - 7.2 to cx +
    // 7.2.
    const double left = cx - spacing * (count - 1) / 2.0;
    for (int i = 0; i < count; ++i) {
        cairo_arc(cr, left + i * spacing, y, 1.0, 0.0, 2.0 * M_PI);
        if (i == lit)
            SetColour(cr, kTrace);
        else
            SetColour(cr, palette::kPrintDim, 0.35);
        // Filling inside the loop clears the path each time, so the next arc starts afresh and is
        // not joined to the last one by a line.
        cairo_fill(cr);
    }
}

using PictureFn = std::function<void(cairo_t*, int, const Box&)>;

// Frame i is drawn at y = 32i, so the canvas must be 32 times count high (switch5 is 160 = 5 x
// 32). The order is screen, picture, dots and then sheen, so the glass lies over everything.
void DrawSelectorFrames(Canvas& canvas, int count, const PictureFn& picture) {
    cairo_t* cr = canvas.Context();
    for (int i = 0; i < count; ++i) {
        const double y = 32.0 * i;
        DrawScreen(cr, 0.0, y, 32.0, 32.0);
        // The save and restore keep the picture's colour, width and dash from leaking into the
        // dots and sheen; the allpass dash set below relies on this reset.
        cairo_save(cr);
        // The 21 x 13 picture box leaves the strip under it, from y + 20 down, free for the dots
        // at y + 25.5.
        picture(cr, i, Box{5.5, y + 7.0, 21.0, 13.0});
        cairo_restore(cr);
        PositionDots(cr, 16.0, y + 25.5, count, i);
        GlassSheen(cr, 0.0, y, 32.0, 32.0);
    }
}

} // namespace

void DrawOscWaveFrames(Canvas& canvas) {
    DrawSelectorFrames(canvas, kOscWaveCount, [](cairo_t* cr, int wave, const Box& box) {
        TraceOscWave(cr, wave, box, 2.0);
        StrokeTrace(cr, 1.3);
    });
}

void DrawLfoWaveFrames(Canvas& canvas) {
    DrawSelectorFrames(canvas, kLfoWaveCount, [](cairo_t* cr, int wave, const Box& box) {
        // Wave 4, the held levels, is drawn over one cycle so its six steps appear once instead of
        // repeating.
        TraceLfoWave(cr, wave, box, wave == 4 ? 1.0 : 2.0);
        StrokeTrace(cr, 1.3);
    });
}

void DrawFilterModeFrames(Canvas& canvas) {
    DrawSelectorFrames(canvas, kFilterModeCount, [](cairo_t* cr, int mode, const Box& box) {
        // The curve box is one pixel taller above and below than the picture box. "Off" yields no
        // path, so the word is printed instead.
        if (!TraceResponse(cr, mode, Box{box.x, box.y - 1.0, box.w, box.h + 2.0})) {
            DrawText(cr, "OFF", box.x + box.w / 2.0, box.y + box.h / 2.0 + 3.5,
                     Font{8.0, true, 1.0}, Align::Centre, kTrace);
            return;
        }
        StrokeTrace(cr, 1.3);
        // The allpass magnitude is flat, so a dashed phase curve is laid over it to tell it from
        // Bypass.
        if (mode == kFilterAllpass) {
            TraceAllpassPhase(cr, Box{box.x, box.y + 1.0, box.w, box.h - 1.0});
            const double dash[] = {1.5, 1.5};
            cairo_set_dash(cr, dash, 2, 0.0);
            cairo_set_line_width(cr, 1.0);
            SetColour(cr, kTrace, 0.7);
            cairo_stroke(cr);
        }
    });
}

// Seven 92 x 50 frames are stacked by mode; kNames follows the same order as the mode values.
void DrawResponseFrames(Canvas& canvas) {
    static const char* const kNames[] = {"Off",      "Bypass",  "Lowpass", "Highpass",
                                         "Bandpass", "Allpass", "Phaser"};
    cairo_t* cr = canvas.Context();
    const double w = 92.0, h = 50.0;
    for (int mode = 0; mode < kFilterModeCount; ++mode) {
        const double y = h * mode;
        DrawScreen(cr, 0.0, y, w, h);
        // The plot is inset 5 pixels at each side, 16 at the top to make room for the name, and 4
        // at the bottom.
        const Box plot{5.0, y + 16.0, w - 10.0, h - 20.0};

        // Grid: the cutoff and a line every decade, and the unity-gain level.
        cairo_set_line_width(cr, 1.0);
        for (int i = 1; i < 6; ++i) {
            // The lines fall at sixths of the width; i = 3 is u = 0.5, the cutoff. Rounding and
            // adding 0.5 puts each one-pixel line on a pixel centre so it stays sharp.
            const double gx = std::round(plot.x + plot.w * i / 6.0) + 0.5;
            cairo_move_to(cr, gx, plot.y);
            cairo_line_to(cr, gx, plot.y + plot.h);
        }
        SetColour(cr, palette::kPrintDim, 0.10);
        cairo_stroke(cr);
        // 0 dB sits 12/66 of the way down the plot. For mode 0 that is 16 + 30 x 12/66 = 21.45,
        // which rounds to 21.5.
        const double unity = std::round(ResponseY(plot, 0.0)) + 0.5;
        const double dash[] = {2.0, 2.0};
        cairo_set_dash(cr, dash, 2, 0.0);
        cairo_move_to(cr, plot.x, unity);
        cairo_line_to(cr, plot.x + plot.w, unity);
        SetColour(cr, palette::kPrintDim, 0.22);
        cairo_stroke(cr);
        // Clearing the dash keeps the curve and floor strokes that follow solid.
        cairo_set_dash(cr, nullptr, 0, 0.0);

        if (TraceResponse(cr, mode, plot)) {
            // Light under the curve, fading towards the floor.
            cairo_path_t* curve = cairo_copy_path(cr);
            cairo_line_to(cr, plot.x + plot.w, plot.y + plot.h);
            cairo_line_to(cr, plot.x, plot.y + plot.h);
            cairo_close_path(cr);
            // The gradient runs down the plot's height, from alpha 0.30 at the top to 0.02 at the
            // floor.
            cairo_pattern_t* fill = cairo_pattern_create_linear(0.0, plot.y, 0.0, plot.y + plot.h);
            AddStop(fill, 0.0, palette::kAmber, 0.30);
            AddStop(fill, 1.0, palette::kAmber, 0.02);
            UsePattern(cr, fill);
            cairo_fill(cr);
            cairo_append_path(cr, curve);
            cairo_path_destroy(curve);
            StrokeTrace(cr, 1.5);
            if (mode == kFilterAllpass) {
                TraceAllpassPhase(cr, Box{plot.x, plot.y + 2.0, plot.w, plot.h - 3.0});
                cairo_set_dash(cr, dash, 2, 0.0);
                cairo_set_line_width(cr, 1.0);
                SetColour(cr, kTrace, 0.75);
                cairo_stroke(cr);
                // The dash is reset here because nothing restores the state inside this loop.
                cairo_set_dash(cr, nullptr, 0, 0.0);
            }
        } else {
            // Nothing passes: a dim floor line.
            cairo_move_to(cr, plot.x, plot.y + plot.h - 0.5);
            cairo_line_to(cr, plot.x + plot.w, plot.y + plot.h - 0.5);
            SetColour(cr, kTrace, 0.35);
            cairo_stroke(cr);
        }
        DrawText(cr, kNames[mode], 7.0, y + 12.5, Font{9.0, true}, Align::Left,
                 palette::kDisplayText);
        // The sheen is drawn last so it lies over the curve and the name.
        GlassSheen(cr, 0.0, y, w, h);
    }
}

void DrawDigitFrames(Canvas& canvas) {
    // Seven segments, a to g: top, upper right, lower right, bottom, lower left, upper left,
    // middle. Bit k of a digit's mask lights segment k.
    static constexpr int kMasks[] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
    cairo_t* cr = canvas.Context();
    // These are the glyph's corners inside its 12 x 16 frame; mid splits it into the upper and
    // lower segments.
    const double left = 3.0, right = 9.0, top = 2.5, mid = 8.0, bottom = 13.5;
    // The gap shortens each segment so the round caps of neighbouring segments do not meet at the
    // corners.
    const double gap = 0.7;
    struct Segment {
        double x0, y0, x1, y1;
    };
    const Segment segments[7] = {
        {left + gap, top, right - gap, top},     {right, top + gap, right, mid - gap},
        {right, mid + gap, right, bottom - gap}, {left + gap, bottom, right - gap, bottom},
        {left, mid + gap, left, bottom - gap},   {left, top + gap, left, mid - gap},
        {left + gap, mid, right - gap, mid},
    };
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // There are 11 frames 16 pixels apart (176 = 11 x 16): digits 0 to 9 at their own index and
    // the separator at 10.
    for (int frame = 0; frame < 11; ++frame) {
        const double y = 16.0 * frame;
        cairo_save(cr);
        // Translating lets the segment table stay frame-local; the restore undoes it for the next
        // frame.
        cairo_translate(cr, 0.0, y);
        if (frame < 10) {
            for (int s = 0; s < 7; ++s) {
                if (kMasks[frame] & (1 << s)) {
                    cairo_move_to(cr, segments[s].x0, segments[s].y0);
                    cairo_line_to(cr, segments[s].x1, segments[s].y1);
                }
            }
        } else {
            // The separator between unison voices and polyphony.
            cairo_move_to(cr, 7.5, top + 1.0);
            cairo_line_to(cr, 4.5, bottom - 1.0);
        }
        // The first stroke consumes the path, so a copy is re-appended for the thin 1.6 core over
        // the wide 3.4 glow.
        cairo_path_t* glyph = cairo_copy_path(cr);
        cairo_set_line_width(cr, 3.4);
        SetColour(cr, palette::kAmber, 0.22);
        cairo_stroke(cr);
        cairo_append_path(cr, glyph);
        cairo_path_destroy(glyph);
        cairo_set_line_width(cr, 1.6);
        SetColour(cr, palette::kDisplayText);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

} // namespace skingen
