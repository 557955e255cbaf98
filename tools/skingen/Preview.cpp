/*
 * Builds one panel-sized picture by painting the background image and then copying a single frame
 * of each control strip to the spot the layout gives it. Frames come from the layout's preview
 * values: the knob frame is taken from its position, selectors and response views use their
 * preview frame, and buttons show frame 1 when on. After each control it prints that control's
 * editor text. The canvases are only read, and the result is written as a PNG.
 */
#include "tools/skingen/Preview.h"

#include "tools/skingen/Draw.h"
#include "tools/skingen/PanelLayout.h"

#include <string>

namespace skingen {

namespace {

// Copies frame `index` of a strip of frames `w` x `h` to (x, y), blended over what is there.
void Blit(cairo_t* cr, const Canvas& strip, int index, int w, int h, double x, double y) {
    // The clip limits the paint to the destination rectangle. The source is shifted up by index
    // times h, so for index 2 and h 32 the strip starts 64 pixels above y. The restore removes the
    // clip again.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_set_source_surface(cr, strip.Surface(), x, y - double(index) * h);
    cairo_paint(cr);
    cairo_restore(cr);
}

// The editor's text styles: "Arial" at a GDI cell height, which Liberation Sans matches at
// about nine tenths of that as its em size.
void EditorText(cairo_t* cr, const char* text, const layout::Rect& r, double size, Colour colour,
                double alpha) {
    const Font font{size * 0.9, false, 0.0, "Liberation Sans"};
    // The baseline sits 0.36 of the font size below the rectangle's middle; for size 15 the font
    // is 13.5, so the baseline falls about 4.9 below the centre.
    const double centreY = (r.top + r.bottom) / 2.0;
    DrawText(cr, text, (r.left + r.right) / 2.0, centreY + font.size * 0.36, font, Align::Centre,
             colour, alpha);
}

constexpr Colour kValueColour = Rgb8(255, 255, 192);
constexpr Colour kWhite = Rgb8(255, 255, 255);

} // namespace

bool WritePreview(const SkinCanvases& skin, const std::string& path) {
    Canvas preview(layout::kPanelWidth, layout::kPanelHeight);
    cairo_t* cr = preview.Context();
    cairo_set_source_surface(cr, skin.back.Surface(), 0.0, 0.0);
    cairo_paint(cr);

    EditorText(cr, "00", layout::kProgramNumber, 15.0, kValueColour, 160 / 255.0);
    EditorText(cr, "Poly: Bread & Butter", layout::kProgramName, 15.0, kValueColour, 160 / 255.0);
    Blit(cr, skin.left, 0, 18, 18, layout::kPreviousX, layout::kArrowY);
    Blit(cr, skin.right, 1, 18, 18, layout::kNextX, layout::kArrowY);
    EditorText(cr, "VERSION 2.3.5.N", layout::kVersion, 14.0, kWhite, 128 / 255.0);
    Blit(cr, skin.lamp, 0, 8, 8, layout::kLamp.left, layout::kLamp.top);

    for (const layout::Knob& k : layout::kKnobs) {
        // This rounds to the nearest of the strip's 65 frames (0 to 64). A position of 0.5 gives
        // 32.5, which truncates to frame 32.
        const int frame = static_cast<int>(k.previewPosition * 64.0 + 0.5);
        Blit(cr, skin.knob, frame, 32, 32, k.x, k.y);
        EditorText(cr, k.previewText, layout::ValueTextRect(k), 14.0, kValueColour, 160 / 255.0);
    }
    for (const layout::Selector& s : layout::kSelectors) {
        // Anything other than the two wave kinds takes the filter-mode strip.
        const Canvas& strip = s.pictures == layout::Pictures::OscWaves   ? skin.oscWaves
                              : s.pictures == layout::Pictures::LfoWaves ? skin.lfoWaves
                                                                         : skin.filterModes;
        Blit(cr, strip, s.previewFrame, 32, 32, s.x, s.y);
    }
    for (const layout::ResponseView& v : layout::kResponseViews)
        Blit(cr, skin.responses, v.previewFrame, 92, 50, v.x, 136);
    Blit(cr, skin.sync, 0, 34, 43, layout::kSyncX, layout::kSyncY);
    for (const layout::Source& s : layout::kSources) {
        Blit(cr, skin.button, 0, 42, 18, s.x, s.y);
        // A source counts as on unless its text is exactly "Off". Its text uses the same 192 and
        // 96 alphas as the buttons.
        const bool on = std::string(s.previewText) != "Off";
        EditorText(cr, s.previewText, {s.x, s.y + 2, s.x + 42, s.y + 18}, 14.0, kWhite,
                   (on ? 192 : 96) / 255.0);
    }
    for (const layout::Button& b : layout::kButtons) {
        Blit(cr, skin.button, b.previewOn ? 1 : 0, 42, 18, b.x, b.y);
        // The pressed label sits one pixel lower, following the key as it is pushed in.
        const layout::Rect label = b.previewOn ? layout::Rect{b.x + 5, b.y + 5, b.x + 36, b.y + 13}
                                               : layout::Rect{b.x + 5, b.y + 4, b.x + 36, b.y + 12};
        EditorText(cr, b.text, label, 12.0, kWhite, (b.previewOn ? 192 : 96) / 255.0);
    }
    // One voice, unison off: "01" in the plain display's places.
    Blit(cr, skin.digits, 0, 12, 16, 318, layout::kVoices.top);
    // The digit strip holds digit n at frame n, so frames 0 and 1 print "01", with the two glyphs
    // 10 pixels apart.
    Blit(cr, skin.digits, 1, 12, 16, 328, layout::kVoices.top);
    // False when the PNG cannot be written; the caller reports it.
    return preview.WritePng(path);
}

} // namespace skingen
