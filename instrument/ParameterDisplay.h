#pragma once
// Display functions attached to single parameters (see DisplayFunction in core/Parameter.h): each
// turns a plain value into the text the host and the editor show. Pure functions of the value,
// safe from any thread; out-of-range or non-finite values give a text, never a fault.

#include <string>

namespace tarvo {

class PluginCore;

// "Voices" while unison is off: the polyphony of the setting.
std::string FormatPolyphony(double x);
// "Voices" while unison is on: unison voices and polyphony of the setting.
std::string FormatUnison(double x);
// Linear gain as decibels with one decimal; zero gain reads "-oo".
std::string FormatDecibels(double x);
// Cutoff position 0..1 as whole Hz.
std::string FormatCutoff(double x);
// Pan position 0..1 as "Center" or an amount to the left or right.
std::string FormatPan(double x);
// LFO frequency 0..100 Hz read as the tempo division at the same knob position.
std::string FormatSyncDivision(double x);

// Some displays depend on another parameter: "Voices" on "Unison", and each LFO's frequency on
// that LFO's sync switch. After parameter `index` changed, attaches the display function its
// dependent parameter needs. Returns the index of the parameter whose display was set (so the
// caller can redraw its control), or -1 when `index` has no dependent display.
// Caller holds the instance mutex (any thread).
int UpdateDisplayDependencies(PluginCore& core, int index);

} // namespace tarvo
