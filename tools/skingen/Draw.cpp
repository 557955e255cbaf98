/*
 * Shared drawing helpers: colour mixing and setting, gradient stops, rounded-rectangle paths,
 * lettering, glows and a repeatable noise source. TextWidth and DrawText both select the font
 * inside cairo_save and cairo_restore, so font and colour choices never leak into the caller's
 * context. Both measure through MeasuredWidth, so a width that TextWidth reports matches what
 * DrawText lays down. UsePattern takes over a newly created pattern, which lets callers create,
 * fill in stops and install a gradient without releasing it.
 */
#include "tools/skingen/Draw.h"

#include <cmath>

namespace skingen {

Colour Mix(Colour a, Colour b, double t) {
    // t = 0 gives a and t = 1 gives b. t is not clamped, so values outside 0..1 extrapolate.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void SetColour(cairo_t* cr, Colour c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void AddStop(cairo_pattern_t* pattern, double offset, Colour c, double alpha) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, c.r, c.g, c.b, alpha);
}

void UsePattern(cairo_t* cr, cairo_pattern_t* pattern) {
    cairo_set_source(cr, pattern);
    // cairo_set_source holds its own reference, so dropping the creation reference here leaves the
    // pattern alive exactly while it is the source.
    cairo_pattern_destroy(pattern);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // The radius is capped at half the shorter side so opposite corners cannot overlap. For
    // example, h = 4 with radius 3 gives r = 2.
    const double r = std::fmin(radius, std::fmin(w, h) / 2.0);
    // Starts a fresh sub-path so no line joins the current point to the first arc.
    cairo_new_sub_path(cr);
    // The corners run clockwise in Cairo's y-down space: top right, bottom right, bottom left, top
    // left.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2.0, 0.0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0.0, M_PI / 2.0);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2.0, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

namespace {

void SelectFont(cairo_t* cr, const Font& font) {
    cairo_select_font_face(cr, font.face, CAIRO_FONT_SLANT_NORMAL,
                           font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, font.size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    // With hinted metrics, advances come out in whole pixels, which keeps tracked lettering on the
    // pixel grid.
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

double Advance(cairo_t* cr, const std::string& glyph) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, glyph.c_str(), &extents);
    return extents.x_advance;
}

// Characters one by one so the tracking can open the lettering up; UTF-8 sequences stay whole.
template <typename Visit> void ForEachCharacter(const std::string& text, Visit visit) {
    size_t i = 0;
    while (i < text.size()) {
        size_t n = 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 sequence, so they stay with their lead byte.
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xc0) == 0x80)
            ++n;
        visit(text.substr(i, n));
        i += n;
    }
}

double MeasuredWidth(cairo_t* cr, const std::string& text, const Font& font) {
    // Without tracking the string is measured whole, the same way DrawText shows it whole.
    if (font.tracking == 0.0)
        return Advance(cr, text);
    double width = 0.0;
    ForEachCharacter(text, [&](const std::string& c) { width += Advance(cr, c) + font.tracking; });
    // Tracking follows every character except the last. For "AB" with advances 5 and 6 and
    // tracking 1: 5 + 1 + 6 + 1 - 1 = 12.
    return text.empty() ? 0.0 : width - font.tracking;
}

} // namespace

double TextWidth(cairo_t* cr, const std::string& text, const Font& font) {
    cairo_save(cr);
    SelectFont(cr, font);
    const double width = MeasuredWidth(cr, text, font);
    cairo_restore(cr);
    return width;
}

void DrawText(cairo_t* cr, const std::string& text, double x, double baseline, const Font& font,
              Align align, Colour colour, double alpha) {
    cairo_save(cr);
    SelectFont(cr, font);
    const double width = MeasuredWidth(cr, text, font);
    double pen = x;
    if (align == Align::Centre)
        pen = x - width / 2.0;
    else if (align == Align::Right)
        pen = x - width;
    // The start is rounded once here. In the tracked path each glyph is rounded again, because
    // advances plus tracking can drift off whole pixels.
    pen = std::round(pen);
    SetColour(cr, colour, alpha);
    if (font.tracking == 0.0) {
        // Whole words keep the font's own spacing.
        cairo_move_to(cr, pen, std::round(baseline));
        cairo_show_text(cr, text.c_str());
        cairo_restore(cr);
        return;
    }
    ForEachCharacter(text, [&](const std::string& c) {
        cairo_move_to(cr, std::round(pen), std::round(baseline));
        cairo_show_text(cr, c.c_str());
        // Advance runs under the font chosen above, so the spacing matches the width measured
        // earlier.
        pen += Advance(cr, c) + font.tracking;
    });
    cairo_restore(cr);
}

void DrawPrint(cairo_t* cr, const std::string& text, double x, double baseline, const Font& font,
               Align align, Colour colour, double alpha) {
    // The shadow is drawn first so the text covers it. It scales with alpha, so fading the print
    // fades its shadow too.
    DrawText(cr, text, x + 1.0, baseline + 1.0, font, align, Rgb8(0, 0, 0), 0.55 * alpha);
    DrawText(cr, text, x, baseline, font, align, colour, alpha);
}

void Glow(cairo_t* cr, double cx, double cy, double radius, Colour colour, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0.0, cx, cy, radius);
    AddStop(p, 0.0, colour, alpha);
    // A middle stop at 45% radius keeps the centre bright and the fall-off soft.
    AddStop(p, 0.45, colour, alpha * 0.45);
    AddStop(p, 1.0, colour, 0.0);
    UsePattern(cr, p);
    cairo_arc(cr, cx, cy, radius, 0.0, 2.0 * M_PI);
    cairo_fill(cr);
}

double Noise::Next() {
    // xorshift32: tiny and the same on every machine.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The top 24 of the 32 state bits, times 2^-24, give an even spread in [0, 1).
    return (state_ >> 8) * (1.0 / 16777216.0);
}

} // namespace skingen
