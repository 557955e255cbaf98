#include "tools/skingen/Palette.h"
#include "tools/skingen/SkinImages.h"

#include <cmath>

namespace skingen {

namespace {

constexpr int kFrames = 65;
constexpr double kSize = 32.0;
constexpr double kSkirtRadius = 13.5;
constexpr double kCapRadius = 10.0;
// The pointer sweeps from 7:30 through 12:00 to 4:30.
constexpr double kSweepDegrees = 270.0;

void LinearFill(cairo_t* cr, double cx, double cy, double r, Colour lit, Colour unlit) {
    // Light from the top left: the gradient runs along the diagonal.
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
    AddStop(p, 0.0, lit);
    AddStop(p, 1.0, unlit);
    UsePattern(cr, p);
    cairo_fill_preserve(cr);
}

} // namespace

void DrawKnob(cairo_t* cr, double cx, double cy, double turn) {
    cairo_save(cr);

    // Cast shadow, down and to the right, fading out.
    cairo_pattern_t* shadow = cairo_pattern_create_radial(cx + 1.0, cy + 1.6, kSkirtRadius - 2.0,
                                                          cx + 1.0, cy + 1.6, kSkirtRadius + 2.4);
    AddStop(shadow, 0.0, palette::kShadow, 0.55);
    AddStop(shadow, 1.0, palette::kShadow, 0.0);
    UsePattern(cr, shadow);
    cairo_arc(cr, cx + 1.0, cy + 1.6, kSkirtRadius + 2.4, 0.0, 2.0 * M_PI);
    cairo_fill(cr);

    // Skirt: brushed metal ring.
    cairo_arc(cr, cx, cy, kSkirtRadius, 0.0, 2.0 * M_PI);
    LinearFill(cr, cx, cy, kSkirtRadius, Rgb8(176, 184, 196), Rgb8(34, 38, 45));
    SetColour(cr, Rgb8(8, 9, 11), 0.9);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);

    // Grip flutes around the skirt; they belong to the body, so they do not turn.
    cairo_set_line_width(cr, 1.0);
    for (int i = 0; i < 36; ++i) {
        const double a = i * 2.0 * M_PI / 36.0;
        const double dx = std::cos(a), dy = std::sin(a);
        cairo_move_to(cr, cx + dx * (kCapRadius + 1.2), cy + dy * (kCapRadius + 1.2));
        cairo_line_to(cr, cx + dx * (kSkirtRadius - 0.6), cy + dy * (kSkirtRadius - 0.6));
    }
    SetColour(cr, palette::kShadow, 0.28);
    cairo_stroke(cr);

    // Cap: a shallow dome, darker than the skirt, with a soft hot spot up and left.
    cairo_arc(cr, cx, cy, kCapRadius + 0.8, 0.0, 2.0 * M_PI);
    SetColour(cr, palette::kShadow, 0.55);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, kCapRadius, 0.0, 2.0 * M_PI);
    LinearFill(cr, cx, cy, kCapRadius, Rgb8(72, 79, 90), Rgb8(22, 25, 30));
    cairo_new_path(cr);
    cairo_pattern_t* spot =
        cairo_pattern_create_radial(cx - 3.5, cy - 4.5, 0.5, cx - 3.5, cy - 4.5, kCapRadius);
    AddStop(spot, 0.0, palette::kHighlight, 0.22);
    AddStop(spot, 1.0, palette::kHighlight, 0.0);
    UsePattern(cr, spot);
    cairo_arc(cr, cx, cy, kCapRadius, 0.0, 2.0 * M_PI);
    cairo_fill(cr);
    // Rim catching the light on the upper left, in shade on the lower right.
    cairo_set_line_width(cr, 1.0);
    cairo_arc(cr, cx, cy, kCapRadius - 0.5, M_PI * 0.95, M_PI * 1.8);
    SetColour(cr, palette::kHighlight, 0.30);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, kCapRadius - 0.5, M_PI * 1.95, M_PI * 2.8);
    SetColour(cr, palette::kShadow, 0.35);
    cairo_stroke(cr);

    // Pointer: a cream line from near the centre over the skirt's edge.
    const double angle = (turn * kSweepDegrees - kSweepDegrees / 2.0) * M_PI / 180.0;
    const double dx = std::sin(angle), dy = -std::cos(angle);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 3.2);
    cairo_move_to(cr, cx + dx * 3.5, cy + dy * 3.5);
    cairo_line_to(cr, cx + dx * (kSkirtRadius - 1.2), cy + dy * (kSkirtRadius - 1.2));
    SetColour(cr, palette::kShadow, 0.6);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.8);
    cairo_move_to(cr, cx + dx * 3.5, cy + dy * 3.5);
    cairo_line_to(cr, cx + dx * (kSkirtRadius - 1.2), cy + dy * (kSkirtRadius - 1.2));
    SetColour(cr, Rgb8(246, 238, 216));
    cairo_stroke(cr);

    cairo_restore(cr);
}

void DrawKnobFrames(Canvas& canvas) {
    cairo_t* cr = canvas.Context();
    for (int i = 0; i < kFrames; ++i)
        DrawKnob(cr, kSize / 2.0, kSize / 2.0 + i * kSize, i / double(kFrames - 1));
}

} // namespace skingen
