#pragma once
// The twelve skin images. Each function draws one whole image (all its frames, stacked top to
// bottom) onto a canvas of the image's size.

#include "tools/skingen/Canvas.h"

namespace skingen {

void DrawBackground(Canvas& canvas);   // 101 back.png, 1096 x 586
void DrawButtonFrames(Canvas& canvas); // 102 button.png, 42 x 18: released, pressed
void DrawKnobFrames(Canvas& canvas);   // 105 knob.png, 65 frames of 32 x 32
void DrawArrowFrames(Canvas& canvas, bool pointsRight); // 106 left.png, 107 right.png, 18 x 18
void DrawSyncFrames(Canvas& canvas);       // 108 sync_tristate.png, 3 frames of 34 x 43
void DrawDigitFrames(Canvas& canvas);      // 109 digits.png, 11 frames of 12 x 16
void DrawOscWaveFrames(Canvas& canvas);    // 110 switch5.png, 5 frames of 32 x 32
void DrawLfoWaveFrames(Canvas& canvas);    // 111 switch6.png, 6 frames of 32 x 32
void DrawFilterModeFrames(Canvas& canvas); // 112 switch7.png, 7 frames of 32 x 32
void DrawResponseFrames(Canvas& canvas);   // 113 filtermodes.png, 7 frames of 92 x 50
void DrawLamp(Canvas& canvas);             // 115 LED_on.png, 8 x 8

// The panel's knob: the body lit from the top left, the pointer at `turn` (0 = fully left,
// 1 = fully right, sweeping 270 degrees through the top). Also drawn by the preview.
void DrawKnob(cairo_t* cr, double cx, double cy, double turn);

} // namespace skingen
