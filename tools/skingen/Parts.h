#pragma once
// Pieces drawn on several images: the push key (buttons, arrows, and the options key printed on
// the panel) and the recessed glass screen (selectors, response view, panel displays).

#include <cairo.h>

namespace skingen {

// A raised key lit from the top left, or the same key pressed in with an amber glow behind it.
// The editor prints white text on it, at alpha 96 when off and 192 when on.
void DrawKey(cairo_t* cr, double x, double y, double w, double h, bool pressed);

// A dark screen set into the panel; its bezel's lower right catches the light.
void DrawScreen(cairo_t* cr, double x, double y, double w, double h);
// The faint reflection across the top of a screen's glass, drawn over its contents.
void GlassSheen(cairo_t* cr, double x, double y, double w, double h);

} // namespace skingen
