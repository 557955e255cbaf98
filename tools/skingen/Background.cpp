// The panel: brushed dark metal, raised section plates with their headings, and the print around
// every control the editor places on it.

#include "tools/skingen/Palette.h"
#include "tools/skingen/PanelLayout.h"
#include "tools/skingen/Parts.h"
#include "tools/skingen/SkinImages.h"

#include <cmath>
#include <string>

namespace skingen {

namespace {

using layout::kPanelHeight;
using layout::kPanelWidth;

const Font kHeadingFont{10.5, true, 2.0};
const Font kLabelFont{9.0, true, 0.0};
const Font kSmallFont{7.0, true, 1.0};

struct Plate {
    double left, top, right, bottom;
    const char* title;
};

constexpr double kHeaderHeight = 18.0;

constexpr Plate kOsc1{8, 8, 128, 421, "OSCILLATOR 1"};
constexpr Plate kOsc2{142, 8, 264, 421, "OSCILLATOR 2"};
constexpr Plate kFilter1{278, 8, 566, 421, "FILTER 1"};
constexpr Plate kFilter2{580, 8, 868, 421, "FILTER 2"};
constexpr Plate kPlates[] = {
    kOsc1,
    kOsc2,
    kFilter1,
    kFilter2,
    {882, 8, 1088, 146, "LFO 1"},
    {882, 150, 1088, 282, "LFO 2"},
    {882, 286, 1088, 421, "LFO 3"},
    {8, 431, 426, 578, "MASTER"},
    // Envelope 1 is also every voice's amplifier.
    {437, 431, 644, 578, "ENVELOPE 1 \u00b7 AMP"},
    {656, 431, 866, 578, "ENVELOPE 2"},
    {878, 431, 1088, 578, "ENVELOPE 3"},
};

void BrushedMetal(cairo_t* cr) {
    cairo_pattern_t* base = cairo_pattern_create_linear(0.0, 0.0, kPanelWidth * 0.6, kPanelHeight);
    AddStop(base, 0.0, palette::kPanelLight);
    AddStop(base, 1.0, palette::kPanelDark);
    UsePattern(cr, base);
    cairo_paint(cr);

    // Long horizontal strokes of slightly lighter and darker metal: the grain of the brushing.
    Noise noise(0x7a12c0de);
    cairo_set_line_width(cr, 1.0);
    for (int i = 0; i < 2600; ++i) {
        const double y = std::floor(noise.Next() * kPanelHeight) + 0.5;
        const double x = noise.Next() * (kPanelWidth + 200.0) - 100.0;
        const double length = 40.0 + noise.Next() * 360.0;
        const bool light = noise.Next() < 0.5;
        const double alpha = 0.012 + noise.Next() * 0.03;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + length, y);
        SetColour(cr, light ? palette::kHighlight : palette::kShadow, alpha);
        cairo_stroke(cr);
    }

    // Darker towards the corners, as a lamp over the desk would leave it.
    cairo_pattern_t* vignette =
        cairo_pattern_create_radial(kPanelWidth * 0.4, kPanelHeight * 0.35, 100.0,
                                    kPanelWidth * 0.5, kPanelHeight * 0.5, kPanelWidth * 0.75);
    AddStop(vignette, 0.0, palette::kShadow, 0.0);
    AddStop(vignette, 1.0, palette::kShadow, 0.35);
    UsePattern(cr, vignette);
    cairo_paint(cr);
}

void DrawPlate(cairo_t* cr, const Plate& p) {
    const double w = p.right - p.left, h = p.bottom - p.top, r = 6.0;
    // Soft cast shadow, down and right.
    for (int i = 4; i >= 1; --i) {
        RoundedRect(cr, p.left + 1.0, p.top + 2.0, w + i * 0.8, h + i * 0.8, r + i);
        SetColour(cr, palette::kShadow, 0.07);
        cairo_fill(cr);
    }
    RoundedRect(cr, p.left, p.top, w, h, r);
    cairo_pattern_t* face = cairo_pattern_create_linear(p.left, p.top, p.left + w * 0.3, p.bottom);
    AddStop(face, 0.0, palette::kSectionLight);
    AddStop(face, 1.0, palette::kSectionDark);
    UsePattern(cr, face);
    cairo_fill(cr);

    // Heading strip across the top.
    cairo_save(cr);
    RoundedRect(cr, p.left, p.top, w, h, r);
    cairo_clip(cr);
    cairo_rectangle(cr, p.left, p.top, w, kHeaderHeight);
    SetColour(cr, palette::kHeader, 0.72);
    cairo_fill(cr);
    cairo_rectangle(cr, p.left, p.top + kHeaderHeight, w, 1.0);
    SetColour(cr, palette::kHighlight, 0.07);
    cairo_fill(cr);
    cairo_restore(cr);

    // Edges: lit along the top and left, in shade along the bottom and right.
    cairo_set_line_width(cr, 1.0);
    RoundedRect(cr, p.left + 0.5, p.top + 0.5, w - 1.0, h - 1.0, r - 0.5);
    cairo_pattern_t* edge = cairo_pattern_create_linear(p.left, p.top, p.right, p.bottom);
    AddStop(edge, 0.0, palette::kHighlight, 0.22);
    AddStop(edge, 0.5, palette::kHighlight, 0.05);
    AddStop(edge, 1.0, palette::kShadow, 0.5);
    UsePattern(cr, edge);
    cairo_stroke(cr);

    // A small amber mark before the heading.
    RoundedRect(cr, p.left + 7.0, p.top + 6.0, 3.0, 6.0, 1.0);
    SetColour(cr, palette::kAmber, 0.9);
    cairo_fill(cr);
    DrawText(cr, p.title, p.left + 15.0, p.top + 13.0, kHeadingFont, Align::Left,
             palette::kHeading);
}

// A groove across a plate, as if two plates met: dark line with a lit lip under it.
void Groove(cairo_t* cr, double left, double right, double y) {
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, left, y + 0.5);
    cairo_line_to(cr, right, y + 0.5);
    SetColour(cr, palette::kShadow, 0.45);
    cairo_stroke(cr);
    cairo_move_to(cr, left, y + 1.5);
    cairo_line_to(cr, right, y + 1.5);
    SetColour(cr, palette::kHighlight, 0.07);
    cairo_stroke(cr);
}

// A groove with a caption set into its left end.
void CaptionedGroove(cairo_t* cr, double left, double right, double y, const char* caption) {
    const Font font{7.5, true, 1.0};
    const double width = TextWidth(cr, caption, font);
    DrawPrint(cr, caption, left, y + 3.5, font, Align::Left, palette::kPrintDim);
    Groove(cr, left + width + 6.0, right, y);
}

// Labels share the 56 pixels between knob centres: a long one shrinks to fit.
Font Fitted(cairo_t* cr, const char* text, Font font, double maxWidth) {
    while (TextWidth(cr, text, font) > maxWidth && font.size > 7.0)
        font.size -= 0.5;
    return font;
}

// The filter's mode: a recess holding the mode selector and, to its right, the response view
// that shows the same mode with its name.
void ModeInset(cairo_t* cr, double selectorX) {
    const double left = selectorX - 58.0, right = selectorX + 206.0, top = 128.0, bottom = 194.0;
    RoundedRect(cr, left, top, right - left, bottom - top, 5.0);
    SetColour(cr, palette::kInset, 0.75);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.0);
    RoundedRect(cr, left + 0.5, top + 0.5, right - left - 1.0, bottom - top - 1.0, 4.5);
    cairo_pattern_t* rim = cairo_pattern_create_linear(left, top, right, bottom);
    AddStop(rim, 0.0, palette::kShadow, 0.55);
    AddStop(rim, 0.5, palette::kShadow, 0.15);
    AddStop(rim, 1.0, palette::kHighlight, 0.12);
    UsePattern(cr, rim);
    cairo_stroke(cr);

    const double cy = 164.0;
    DrawPrint(cr, "MODE", selectorX - 8.0, cy + 3.0, kLabelFont, Align::Right, palette::kPrint);
    // A printed lead from the selector to the view it drives.
    const double from = selectorX + 38.0, to = selectorX + 102.0;
    const double dash[] = {1.0, 2.0};
    cairo_set_dash(cr, dash, 2, 0.0);
    cairo_move_to(cr, from, cy + 0.5);
    cairo_line_to(cr, to - 4.0, cy + 0.5);
    SetColour(cr, palette::kScale, 0.45);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0.0);
    cairo_move_to(cr, to, cy + 0.5);
    cairo_line_to(cr, to - 4.0, cy - 2.5);
    cairo_line_to(cr, to - 4.0, cy + 3.5);
    cairo_close_path(cr);
    SetColour(cr, palette::kScale, 0.6);
    cairo_fill(cr);
}

void KnobScale(cairo_t* cr, const layout::Knob& k) {
    const double cx = k.x + layout::kKnobSize / 2.0, cy = k.y + layout::kKnobSize / 2.0;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    constexpr int kTicks = 11;
    for (int i = 0; i < kTicks; ++i) {
        const double a = (-135.0 + 270.0 * i / (kTicks - 1)) * M_PI / 180.0;
        const bool end = i == 0 || i == kTicks - 1;
        const bool centre = k.scale == layout::Scale::Centred && i == kTicks / 2;
        const double inner = 17.0, outer = (end || centre) ? 20.5 : 19.3;
        const double dx = std::sin(a), dy = -std::cos(a);
        cairo_move_to(cr, cx + dx * inner, cy + dy * inner);
        cairo_line_to(cr, cx + dx * outer, cy + dy * outer);
        cairo_set_line_width(cr, (end || centre) ? 1.3 : 1.0);
        if (centre)
            SetColour(cr, palette::kAmber, 0.85);
        else
            SetColour(cr, palette::kScale, end ? 0.75 : 0.5);
        cairo_stroke(cr);
    }
    DrawPrint(cr, k.label, cx, k.y - 7.0, Fitted(cr, k.label, kLabelFont, 52.0), Align::Centre,
              palette::kPrint);
}

// A recessed display window around a rectangle the editor writes into.
void DisplayWindow(cairo_t* cr, double left, double top, double right, double bottom) {
    DrawScreen(cr, left, top, right - left, bottom - top);
    RoundedRect(cr, left + 2.0, top + 2.0, right - left - 4.0, bottom - top - 4.0, 3.0);
    SetColour(cr, palette::kDisplayBack, 0.8);
    cairo_fill(cr);
    GlassSheen(cr, left, top, right - left, bottom - top);
}

void ProgramArea(cairo_t* cr) {
    using layout::kProgramName;
    using layout::kProgramNumber;
    DisplayWindow(cr, kProgramNumber.left - 4, kProgramNumber.top - 3, kProgramNumber.right + 3,
                  kProgramNumber.bottom + 3);
    DisplayWindow(cr, kProgramName.left - 4, kProgramName.top - 3, kProgramName.right + 4,
                  kProgramName.bottom + 3);

    // The options key: the editor draws nothing there, the panel shows it.
    const layout::Rect& o = layout::kOptions;
    DrawKey(cr, o.left, o.top, o.right - o.left, o.bottom - o.top, false);
    DrawText(cr, "MENU", (o.left + o.right) / 2.0, o.top + 11.5, Font{8.0, true, 1.0},
             Align::Centre, palette::kHeading, 0.9);

    const layout::Rect& v = layout::kVoices;
    DisplayWindow(cr, v.left - 3, v.top - 2, v.right + 3, v.bottom + 2);
    DrawPrint(cr, "VOICES", (v.left + v.right) / 2.0, v.top - 6.0, kLabelFont, Align::Centre,
              palette::kPrint);

    // Socket of the MIDI lamp; the lit lamp image covers its lens.
    const layout::Rect& l = layout::kLamp;
    const double lx = (l.left + l.right) / 2.0, ly = (l.top + l.bottom) / 2.0;
    cairo_arc(cr, lx, ly, 5.5, 0.0, 2.0 * M_PI);
    cairo_pattern_t* ring = cairo_pattern_create_linear(lx - 5, ly - 5, lx + 5, ly + 5);
    AddStop(ring, 0.0, palette::kShadow, 0.8);
    AddStop(ring, 1.0, palette::kHighlight, 0.25);
    UsePattern(cr, ring);
    cairo_fill(cr);
    cairo_arc(cr, lx, ly, 4.0, 0.0, 2.0 * M_PI);
    cairo_pattern_t* lens = cairo_pattern_create_radial(lx - 1.2, ly - 1.2, 0.3, lx, ly, 4.0);
    AddStop(lens, 0.0, Rgb8(120, 64, 40));
    AddStop(lens, 1.0, Rgb8(44, 18, 10));
    UsePattern(cr, lens);
    cairo_fill(cr);
    DrawPrint(cr, "MIDI", lx, l.top - 5.0, kSmallFont, Align::Centre, palette::kPrint);
}

void Logo(cairo_t* cr) {
    // The maker's block on the left of the master plate; the editor writes the version into
    // the plain band in its middle.
    const double left = 14.0, right = 134.0, top = 455.0, bottom = 572.0;
    RoundedRect(cr, left, top, right - left, bottom - top, 4.0);
    SetColour(cr, palette::kInset, 0.7);
    cairo_fill(cr);
    const double cx = (left + right) / 2.0;
    const Font logo{28.0, true, 3.0};
    DrawText(cr, "TARVO", cx + 1.5, 488.0 + 1.5, logo, Align::Centre, palette::kShadow, 0.6);
    DrawText(cr, "TARVO", cx, 488.0, logo, Align::Centre, palette::kHeading);
    cairo_rectangle(cr, cx - 40.0, 492.0, 80.0, 1.5);
    SetColour(cr, palette::kAmber, 0.9);
    cairo_fill(cr);
    DrawPrint(cr, "POLYPHONIC SYNTHESIZER", cx, 530.0, Font{6.5, true, 0.0}, Align::Centre,
              palette::kPrintDim);
    DrawPrint(cr, "Haskow Music", cx, 552.0, Font{11.0, false, 0.0}, Align::Centre,
              palette::kPrint);
}

// The envelope's shape, printed beside its trigger key.
void EnvelopeShape(cairo_t* cr, double left, double top, double width, double height) {
    const double bottom = top + height;
    const double sustain = top + height * 0.45;
    const double a = left + width * 0.16, d = left + width * 0.42, s = left + width * 0.70;
    cairo_move_to(cr, left, bottom);
    cairo_line_to(cr, a, top);
    cairo_curve_to(cr, a + (d - a) * 0.25, sustain - 2.0, a + (d - a) * 0.5, sustain, d, sustain);
    cairo_line_to(cr, s, sustain);
    cairo_curve_to(cr, s + (left + width - s) * 0.3, bottom - 4.0, s + (left + width - s) * 0.6,
                   bottom, left + width, bottom);
    cairo_set_line_width(cr, 1.3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColour(cr, palette::kScale, 0.6);
    cairo_stroke(cr);
    const double dash[] = {1.0, 2.0};
    cairo_set_dash(cr, dash, 2, 0.0);
    cairo_set_line_width(cr, 1.0);
    for (double x : {a, d, s}) {
        cairo_move_to(cr, std::round(x) + 0.5, top);
        cairo_line_to(cr, std::round(x) + 0.5, bottom);
    }
    SetColour(cr, palette::kScale, 0.25);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0.0);
}

} // namespace

void DrawBackground(Canvas& canvas) {
    cairo_t* cr = canvas.Context();
    BrushedMetal(cr);
    for (const Plate& p : kPlates)
        DrawPlate(cr, p);

    // Under the top row (the waves, the filter's input mixer) a groove; the filters' output
    // stage below a captioned one.
    for (const Plate& p : {kOsc1, kOsc2, kFilter1, kFilter2})
        Groove(cr, p.left + 8.0, p.right - 8.0, 111.0);
    for (const Plate& p : {kFilter1, kFilter2})
        CaptionedGroove(cr, p.left + 10.0, p.right - 8.0, 306.0, "OUTPUT");
    Logo(cr);

    for (const layout::Knob& k : layout::kKnobs)
        KnobScale(cr, k);
    for (const layout::Selector& s : layout::kSelectors) {
        switch (s.pictures) {
        case layout::Pictures::OscWaves:
            DrawPrint(cr, "WAVE", s.x + 16.0, s.y - 7.0, kLabelFont, Align::Centre,
                      palette::kPrint);
            break;
        case layout::Pictures::LfoWaves:
            // On the line of the rate knob's label beside it, 8 pixels higher up.
            DrawPrint(cr, "WAVE", s.x + 16.0, s.y - 15.0, kLabelFont, Align::Centre,
                      palette::kPrint);
            break;
        case layout::Pictures::FilterModes:
            ModeInset(cr, s.x);
            break;
        }
    }
    DrawPrint(cr, "SYNC", layout::kSyncX + 17.0, layout::kSyncY - 5.0, kLabelFont, Align::Centre,
              palette::kPrint);
    for (const layout::Source& s : layout::kSources)
        DrawPrint(cr, "SOURCE", s.x + 21.0, s.y - 4.0, kSmallFont, Align::Centre,
                  palette::kPrintDim);

    ProgramArea(cr);
    // Each envelope's trigger key has its shape printed beside it.
    for (const layout::Button& b : layout::kButtons) {
        if (std::string(b.text) == "SINGLE")
            EnvelopeShape(cr, b.x + 50.0, b.y - 6.0, 136.0, 22.0);
    }
}

} // namespace skingen
