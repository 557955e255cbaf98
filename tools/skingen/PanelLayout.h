#pragma once
// Where the editor places its controls on the 1096 x 586 panel, and what the panel prints beside
// each one. The editor's own layout is the authority on positions; this copy tells the artwork
// where to leave room, and the preview what to draw where.

#include <array>

namespace skingen::layout {

inline constexpr int kPanelWidth = 1096;
inline constexpr int kPanelHeight = 586;
inline constexpr int kKnobSize = 32;

// Bipolar knobs get a longer tick at the top of their scale, where they do nothing.
enum class Scale { Plain, Centred };

struct Knob {
    int x, y;
    const char* label;
    Scale scale;
    // The look with the parameter at its default, for the preview only.
    double previewPosition;
    const char* previewText;
};

// Oscillator 2's controls sit 134 pixels right of oscillator 1's; filter 2's right of filter 1's
// do not follow one offset, so every knob is listed.
inline constexpr std::array kKnobs = {
    Knob{144, 508, "VOLUME", Scale::Centred, 0.5, "0.0"},
    Knob{200, 508, "PB RANGE", Scale::Centred, 0.5417, "2"},
    Knob{256, 508, "GLIDE", Scale::Plain, 0.0, "0.00"},
    Knob{24, 136, "PITCH", Scale::Centred, 0.5, "0"},
    Knob{80, 136, "TUNE", Scale::Centred, 0.5, "0"},
    Knob{24, 216, "SHAPE", Scale::Plain, 0.0, "0.00"},
    Knob{80, 216, "SHAPE MOD", Scale::Centred, 0.5, "0.00"},
    Knob{24, 328, "FM 1", Scale::Centred, 0.5, "0.00"},
    Knob{80, 328, "FM 2", Scale::Centred, 0.5, "0.00"},
    Knob{158, 136, "PITCH", Scale::Centred, 0.5, "0"},
    Knob{214, 136, "TUNE", Scale::Centred, 0.5, "0"},
    Knob{158, 216, "SHAPE", Scale::Plain, 0.0, "0.00"},
    Knob{214, 216, "SHAPE MOD", Scale::Centred, 0.5, "0.00"},
    Knob{158, 328, "FM 1", Scale::Centred, 0.5, "0.00"},
    Knob{214, 328, "FM 2", Scale::Centred, 0.5, "0.00"},
    Knob{320, 56, "OSC 1", Scale::Plain, 0.5, "0.50"},
    Knob{376, 56, "OSC 2", Scale::Plain, 0.5, "0.50"},
    Knob{432, 56, "RING", Scale::Plain, 0.0, "0.00"},
    Knob{488, 56, "NOISE", Scale::Plain, 0.0, "0.00"},
    Knob{292, 216, "CUTOFF", Scale::Plain, 1.0, "19912"},
    Knob{348, 216, "RESO", Scale::Plain, 0.0, "0.00"},
    Knob{404, 216, "CUT MOD 1", Scale::Centred, 0.5, "0.00"},
    Knob{460, 216, "CUT MOD 2", Scale::Centred, 0.5, "0.00"},
    Knob{516, 216, "CUT MOD 3", Scale::Centred, 0.5, "0.00"},
    Knob{292, 328, "PAN", Scale::Centred, 0.5, "Center"},
    Knob{348, 328, "PAN MOD", Scale::Centred, 0.5, "0.00"},
    Knob{404, 328, "AM 1", Scale::Centred, 0.5, "0.00"},
    Knob{460, 328, "AM 2", Scale::Centred, 0.5, "0.00"},
    Knob{516, 328, "LEVEL", Scale::Centred, 0.0, "-oo"},
    Knob{594, 56, "FILTER 1", Scale::Plain, 0.0, "0.00"},
    Knob{650, 56, "OSC 1", Scale::Plain, 0.5, "0.50"},
    Knob{706, 56, "OSC 2", Scale::Plain, 0.5, "0.50"},
    Knob{762, 56, "RING", Scale::Plain, 0.0, "0.00"},
    Knob{818, 56, "NOISE", Scale::Plain, 0.0, "0.00"},
    Knob{594, 216, "CUTOFF", Scale::Plain, 1.0, "19912"},
    Knob{650, 216, "RESO", Scale::Plain, 0.0, "0.00"},
    Knob{706, 216, "CUT MOD 1", Scale::Centred, 0.5, "0.00"},
    Knob{762, 216, "CUT MOD 2", Scale::Centred, 0.5, "0.00"},
    Knob{818, 216, "CUT MOD 3", Scale::Centred, 0.5, "0.00"},
    Knob{594, 328, "PAN", Scale::Centred, 0.5, "Center"},
    Knob{650, 328, "PAN MOD", Scale::Centred, 0.5, "0.00"},
    Knob{706, 328, "AM 1", Scale::Centred, 0.5, "0.00"},
    Knob{762, 328, "AM 2", Scale::Centred, 0.5, "0.00"},
    Knob{818, 328, "LEVEL", Scale::Centred, 0.5, "0.0"},
    Knob{988, 56, "RATE", Scale::Plain, 0.4843, "5.500"},
    Knob{1044, 56, "DEPTH MOD", Scale::Centred, 0.5, "0.00"},
    Knob{988, 192, "RATE", Scale::Plain, 0.3162, "1.000"},
    Knob{1044, 192, "DEPTH MOD", Scale::Centred, 0.5, "0.00"},
    Knob{988, 328, "RATE", Scale::Plain, 0.1778, "0.100"},
    Knob{1044, 328, "DEPTH MOD", Scale::Centred, 0.5, "0.00"},
    Knob{448, 508, "ATTACK", Scale::Plain, 0.0, "0.00"},
    Knob{498, 508, "DECAY", Scale::Plain, 0.0, "0.00"},
    Knob{548, 508, "SUSTAIN", Scale::Plain, 1.0, "1.00"},
    Knob{598, 508, "RELEASE", Scale::Plain, 0.0, "0.00"},
    Knob{670, 508, "ATTACK", Scale::Plain, 0.0, "0.00"},
    Knob{720, 508, "DECAY", Scale::Plain, 0.0, "0.00"},
    Knob{770, 508, "SUSTAIN", Scale::Plain, 0.0, "0.00"},
    Knob{820, 508, "RELEASE", Scale::Plain, 0.0, "0.00"},
    Knob{892, 508, "ATTACK", Scale::Plain, 0.0, "0.00"},
    Knob{942, 508, "DECAY", Scale::Plain, 0.0, "0.00"},
    Knob{992, 508, "SUSTAIN", Scale::Plain, 0.0, "0.00"},
    Knob{1042, 508, "RELEASE", Scale::Plain, 0.0, "0.00"},
};

// The 32 x 32 picture selectors: oscillator waves, filter modes, LFO waves.
enum class Pictures { OscWaves, FilterModes, LfoWaves };

struct Selector {
    int x, y;
    Pictures pictures;
    int previewFrame;
};

inline constexpr std::array kSelectors = {
    Selector{52, 64, Pictures::OscWaves, 0},      Selector{158, 64, Pictures::OscWaves, 0},
    Selector{348, 148, Pictures::FilterModes, 0}, Selector{650, 148, Pictures::FilterModes, 2},
    Selector{908, 64, Pictures::LfoWaves, 0},     Selector{908, 200, Pictures::LfoWaves, 0},
    Selector{908, 336, Pictures::LfoWaves, 0},
};

// The 92 x 50 filter response pictures, at y 136.
struct ResponseView {
    int x;
    int previewFrame;
};
inline constexpr std::array kResponseViews = {ResponseView{456, 0}, ResponseView{758, 2}};

inline constexpr int kSyncX = 218, kSyncY = 61;

// Modulation source selectors, 42 x 18; they print the source's short name themselves.
struct Source {
    int x, y;
    const char* previewText;
};

inline constexpr std::array kSources = {
    Source{76, 284, "LFO2+"},   Source{20, 396, "LFO1"},   Source{76, 396, "Env2"},
    Source{210, 284, "LFO2+"},  Source{154, 396, "LFO1"},  Source{210, 396, "Env2"},
    Source{400, 284, "Env3"},   Source{456, 284, "LFO3"},  Source{512, 284, "Note"},
    Source{344, 396, "LFO2"},   Source{400, 396, "LFO3+"}, Source{456, 396, "Velo"},
    Source{702, 284, "Env3"},   Source{758, 284, "LFO3"},  Source{814, 284, "Note"},
    Source{646, 396, "LFO2"},   Source{702, 396, "LFO3+"}, Source{758, 396, "Velo"},
    Source{1040, 124, "Wheel"}, Source{1040, 260, "Off"},  Source{1040, 396, "Off"},
};

// Buttons, 42 x 18, labelled by the editor.
struct Button {
    int x, y;
    const char* text;
    bool previewOn;
};

inline constexpr std::array kButtons = {
    Button{363, 515, "LEARN", false},  Button{307, 526, "UNISON", false},
    Button{307, 543, "FREE", true},    Button{363, 543, "CLIP", false},
    Button{903, 124, "RETRIG", false}, Button{984, 124, "SYNC", false},
    Button{903, 260, "RETRIG", false}, Button{984, 260, "SYNC", false},
    Button{904, 396, "RETRIG", false}, Button{984, 396, "SYNC", false},
    Button{444, 470, "SINGLE", false}, Button{666, 470, "SINGLE", false},
    Button{888, 470, "SINGLE", false},
};

inline constexpr int kPreviousX = 140, kNextX = 188, kArrowY = 459;

// Rectangles as left, top, right, bottom.
struct Rect {
    int left, top, right, bottom;
};

inline constexpr Rect kProgramNumber{162, 460, 184, 476};
inline constexpr Rect kProgramName{213, 460, 405, 476};
inline constexpr Rect kOptions{364, 488, 404, 504};
inline constexpr Rect kVersion{20, 500, 128, 514};
inline constexpr Rect kVoices{308, 508, 348, 524};
inline constexpr Rect kLamp{408, 548, 416, 556};

// The editor writes a knob's value here, under the knob.
constexpr Rect ValueTextRect(const Knob& k) { return {k.x - 4, k.y + 37, k.x + 36, k.y + 48}; }

} // namespace skingen::layout
