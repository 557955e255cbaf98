#pragma once
// Curves shown on the selectors' little screens: the oscillator and LFO waveforms in the order of
// their parameter values, and the magnitude response of each filter mode.

#include <cairo.h>

namespace skingen {

struct Box {
    double x, y, w, h;
};

inline constexpr int kOscWaveCount = 5; // Sawtooth, Pulse, SawPulse, Sine, Triangle
inline constexpr int kLfoWaveCount = 6; // Sine, Square, Saw Dn, Saw Up, S/H, 3-Step
inline constexpr int kFilterModeCount =
    7; // Off, Bypass, Lowpass, Highpass, Bandpass, Allpass, Phaser
inline constexpr int kFilterOff = 0, kFilterBypass = 1, kFilterAllpass = 5;

// Each adds an open path spanning the box's width; levels run from the box's bottom to its top.
void TraceOscWave(cairo_t* cr, int wave, const Box& box, double cycles);
void TraceLfoWave(cairo_t* cr, int wave, const Box& box, double cycles);
// Magnitude in dB over three decades around the cutoff, +12 dB at the top, -54 dB at the bottom.
// False for "Off", which passes nothing and has no curve.
bool TraceResponse(cairo_t* cr, int mode, const Box& box);
// Where a level in dB lies on the response pictures.
double ResponseY(const Box& box, double db);
// The phase of the allpass mode, 0 at the top to four half-turns at the bottom.
void TraceAllpassPhase(cairo_t* cr, const Box& box);

} // namespace skingen
