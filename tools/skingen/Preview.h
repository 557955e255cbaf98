#pragma once
// A picture of the editor as it will look with every control at its default: the background
// with the control images and the editor's texts placed as the layout places them. For judging
// the artwork before the editor can show it; not part of the plug-in.

#include "tools/skingen/Canvas.h"

#include <string>

namespace skingen {

struct SkinCanvases {
    const Canvas& back;
    const Canvas& button;
    const Canvas& knob;
    const Canvas& left;
    const Canvas& right;
    const Canvas& sync;
    const Canvas& digits;
    const Canvas& oscWaves;
    const Canvas& lfoWaves;
    const Canvas& filterModes;
    const Canvas& responses;
    const Canvas& lamp;
};

bool WritePreview(const SkinCanvases& skin, const std::string& path);

} // namespace skingen
