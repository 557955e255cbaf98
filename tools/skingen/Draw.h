#pragma once
// Drawing helpers shared by every skin image: colours, rounded shapes and panel lettering.

#include <cairo.h>

#include <cstdint>
#include <string>

namespace skingen {

struct Colour {
    double r, g, b;
};

constexpr Colour Rgb8(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
Colour Mix(Colour a, Colour b, double t);

void SetColour(cairo_t* cr, Colour c, double alpha = 1.0);
void AddStop(cairo_pattern_t* pattern, double offset, Colour c, double alpha = 1.0);
// Makes a newly created pattern the source and hands it over: the context keeps it while it is
// the source, so the caller never releases it.
void UsePattern(cairo_t* cr, cairo_pattern_t* pattern);

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);

// Lettering. Sizes are in pixels; tracking is the extra space after every character, in whole
// pixels (fractions would place hinted glyphs unevenly at 1:1); 0 keeps the font's own spacing.
struct Font {
    double size;
    bool bold = true;
    double tracking = 0.0;
    const char* face = "Liberation Sans";
};

enum class Align { Left, Centre, Right };

double TextWidth(cairo_t* cr, const std::string& text, const Font& font);
// Writes text on its baseline; x is the left edge, the centre or the right edge. The start is
// rounded to whole pixels so the hinted glyphs stay crisp at 1:1.
void DrawText(cairo_t* cr, const std::string& text, double x, double baseline, const Font& font,
              Align align, Colour colour, double alpha = 1.0);
// Panel print: the text with a faint dark copy one pixel down and right, the shadow of light
// falling from the top left.
void DrawPrint(cairo_t* cr, const std::string& text, double x, double baseline, const Font& font,
               Align align, Colour colour, double alpha = 1.0);

// A soft round glow: a radial gradient from `alpha` at the centre to nothing at `radius`.
void Glow(cairo_t* cr, double cx, double cy, double radius, Colour colour, double alpha);

// Deterministic noise for textures, so every run writes the same images.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    // Uniform in [0, 1).
    double Next();

private:
    uint32_t state_;
};

} // namespace skingen
