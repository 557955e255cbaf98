/*
 * Draws the panel's recessed parts: a key in its resting or pressed look, a display bezel with
 * dark glass, and a sheen for that glass. Each takes the part's box and draws inside it, using
 * half-pixel offsets so 1-pixel strokes cover whole pixels. GlassSheen fills the same inset
 * rectangle as DrawScreen's glass, so drawing it after the screen's contents lays the reflection
 * over them.
 */
#include "tools/skingen/Parts.h"

#include "tools/skingen/Palette.h"

namespace skingen {

void DrawKey(cairo_t* cr, double x, double y, double w, double h, bool pressed) {
    const double r = 3.0;
    // Seat in the panel: a dark ring all round.
    RoundedRect(cr, x + 0.5, y + 0.5, w - 1.0, h - 1.0, r);
    SetColour(cr, Rgb8(6, 7, 9), 0.95);
    cairo_fill(cr);

    const double bx = x + 1.5, by = y + 1.5, bw = w - 3.0, bh = h - 3.0;
    RoundedRect(cr, bx, by, bw, bh, r - 1.0);
    // A purely vertical gradient, because only the y of the end points varies.
    cairo_pattern_t* body = cairo_pattern_create_linear(0.0, by, 0.0, by + bh);
    if (pressed) {
        AddStop(body, 0.0, Rgb8(58, 36, 14));
        AddStop(body, 1.0, Rgb8(96, 56, 18));
    } else {
        AddStop(body, 0.0, Rgb8(66, 73, 84));
        AddStop(body, 1.0, Rgb8(38, 42, 50));
    }
    UsePattern(cr, body);
    cairo_fill(cr);

    cairo_set_line_width(cr, 1.0);
    if (pressed) {
        // Lit from inside: amber bloom and a glowing rim; the top edge is in the panel's shade.
        cairo_save(cr);
        RoundedRect(cr, bx, by, bw, bh, r - 1.0);
        cairo_clip(cr);
        cairo_pattern_t* bloom =
            cairo_pattern_create_radial(x + w / 2.0, y + h, 1.0, x + w / 2.0, y + h, w * 0.6);
        AddStop(bloom, 0.0, palette::kAmber, 0.42);
        AddStop(bloom, 1.0, palette::kAmber, 0.0);
        UsePattern(cr, bloom);
        cairo_paint(cr);
        cairo_restore(cr);
        RoundedRect(cr, bx + 0.5, by + 0.5, bw - 1.0, bh - 1.0, r - 1.5);
        SetColour(cr, palette::kAmber, 0.75);
        cairo_stroke(cr);
        // The dark line sits just inside the amber rim, so the top edge reads as shaded by the
        // panel.
        cairo_move_to(cr, bx + 2.0, by + 1.5);
        cairo_line_to(cr, bx + bw - 2.0, by + 1.5);
        SetColour(cr, palette::kShadow, 0.45);
        cairo_stroke(cr);
    } else {
        // Bevel: bright top edge, dark bottom edge.
        cairo_move_to(cr, bx + 2.0, by + 0.5);
        cairo_line_to(cr, bx + bw - 2.0, by + 0.5);
        SetColour(cr, palette::kHighlight, 0.30);
        cairo_stroke(cr);
        // The left edge gets a weaker highlight than the top, as it faces the light less directly.
        cairo_move_to(cr, bx + 0.5, by + 2.0);
        cairo_line_to(cr, bx + 0.5, by + bh - 2.0);
        SetColour(cr, palette::kHighlight, 0.12);
        cairo_stroke(cr);
        cairo_move_to(cr, bx + 2.0, by + bh - 0.5);
        cairo_line_to(cr, bx + bw - 2.0, by + bh - 0.5);
        SetColour(cr, palette::kShadow, 0.45);
        cairo_stroke(cr);
    }
}

void DrawScreen(cairo_t* cr, double x, double y, double w, double h) {
    RoundedRect(cr, x + 0.5, y + 0.5, w - 1.0, h - 1.0, 4.0);
    SetColour(cr, Rgb8(5, 6, 8), 0.95);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.0);
    RoundedRect(cr, x + 0.5, y + 0.5, w - 1.0, h - 1.0, 4.0);
    // The rim's gradient is clear over the first 60% of the diagonal. Only the lower-right lip
    // catches the light, as a bezel lit from the top left would.
    cairo_pattern_t* rim = cairo_pattern_create_linear(x, y, x + w, y + h);
    AddStop(rim, 0.0, palette::kShadow, 0.0);
    AddStop(rim, 0.6, palette::kShadow, 0.0);
    AddStop(rim, 1.0, palette::kHighlight, 0.22);
    UsePattern(cr, rim);
    cairo_stroke(cr);

    // The glass is inset 2 pixels inside the bezel.
    RoundedRect(cr, x + 2.0, y + 2.0, w - 4.0, h - 4.0, 3.0);
    cairo_pattern_t* glass = cairo_pattern_create_linear(0.0, y, 0.0, y + h);
    AddStop(glass, 0.0, Rgb8(14, 17, 20));
    AddStop(glass, 1.0, Rgb8(22, 26, 30));
    UsePattern(cr, glass);
    cairo_fill(cr);
    // Inner shadow under the bezel's top and left edges.
    cairo_move_to(cr, x + 2.5, y + h - 4.0);
    cairo_line_to(cr, x + 2.5, y + 2.5);
    cairo_line_to(cr, x + w - 4.0, y + 2.5);
    SetColour(cr, palette::kShadow, 0.7);
    cairo_stroke(cr);
}

void GlassSheen(cairo_t* cr, double x, double y, double w, double h) {
    RoundedRect(cr, x + 2.0, y + 2.0, w - 4.0, h - 4.0, 3.0);
    cairo_pattern_t* sheen = cairo_pattern_create_linear(x, y, x + w * 0.4, y + h);
    AddStop(sheen, 0.0, palette::kHighlight, 0.10);
    AddStop(sheen, 0.5, palette::kHighlight, 0.02);
    // The drop from 0.02 to 0 between 0.5 and 0.51 gives the reflection a sharp lower edge.
    AddStop(sheen, 0.51, palette::kHighlight, 0.0);
    UsePattern(cr, sheen);
    cairo_fill(cr);
}

} // namespace skingen
