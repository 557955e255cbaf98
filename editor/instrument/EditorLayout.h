#pragma once
// The instrument's editor: the skin images and the 114 controls placed on the background, in
// creation order (which is also the drawing order; the last control containing a point gets the
// mouse).
//
// Threads: built once on the constructing thread, before the editor is attached to the core.

#include <cstdint>

namespace tarvo {

class Control;
class Editor;
class LearnButton;
class ProgramDisplay;
class Tarvo;
class VoicesDisplay;

// The controls the instrument itself reaches, owned by the editor. They live as long as the
// editor's control list (the editor is never resized, which would destroy them).
struct EditorLayout {
    static constexpr int32_t kControlCount = 114;

    ProgramDisplay* programDisplay = nullptr;
    LearnButton* learnButton = nullptr;
    Control* midiLamp = nullptr;
    VoicesDisplay* voicesDisplay = nullptr;
    Control* modeKnob[2] = {};      // per filter
    Control* modeListImage[2] = {}; // per filter
    Control* lfoRateKnob[3] = {};   // per LFO

    // Builds the background and every control on `editor`, which must hold no controls yet.
    static EditorLayout Build(Editor& editor, Tarvo& tarvo);
};

} // namespace tarvo
