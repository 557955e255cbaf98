// tarvo-skingen: draws the editor's skin images.
//   tarvo-skingen <folder> [--preview <file.png>]
// writes the twelve PNG files of the skin into <folder> (resources/img in the source tree), and
// with --preview also a picture of the whole editor with its controls at their defaults.

#include "tools/skingen/Canvas.h"
#include "tools/skingen/Preview.h"
#include "tools/skingen/SkinImages.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: tarvo-skingen <output folder> [--preview <file.png>]\n");
    return 2;
}

bool Write(const skingen::Canvas& canvas, const std::string& folder, const char* name) {
    const std::string path = folder + "/" + name;
    if (canvas.WritePng(path))
        return true;
    std::fprintf(stderr, "tarvo-skingen: cannot write %s\n", path.c_str());
    return false;
}

int Run(const std::string& folder, const char* previewPath) {
    using skingen::Canvas;
    Canvas back(1096, 586), button(42, 36), knob(32, 2080), left(18, 36), right(18, 36),
        sync(34, 129), digits(12, 176), oscWaves(32, 160), lfoWaves(32, 192), filterModes(32, 224),
        responses(92, 350), lamp(8, 8);
    skingen::DrawBackground(back);
    skingen::DrawButtonFrames(button);
    skingen::DrawKnobFrames(knob);
    skingen::DrawArrowFrames(left, false);
    skingen::DrawArrowFrames(right, true);
    skingen::DrawSyncFrames(sync);
    skingen::DrawDigitFrames(digits);
    skingen::DrawOscWaveFrames(oscWaves);
    skingen::DrawLfoWaveFrames(lfoWaves);
    skingen::DrawFilterModeFrames(filterModes);
    skingen::DrawResponseFrames(responses);
    skingen::DrawLamp(lamp);

    const bool written =
        Write(back, folder, "back.png") && Write(button, folder, "button.png") &&
        Write(knob, folder, "knob.png") && Write(left, folder, "left.png") &&
        Write(right, folder, "right.png") && Write(sync, folder, "sync_tristate.png") &&
        Write(digits, folder, "digits.png") && Write(oscWaves, folder, "switch5.png") &&
        Write(lfoWaves, folder, "switch6.png") && Write(filterModes, folder, "switch7.png") &&
        Write(responses, folder, "filtermodes.png") && Write(lamp, folder, "LED_on.png");
    if (!written)
        return 1;

    if (previewPath) {
        const skingen::SkinCanvases skin{back,   button,   knob,     left,        right,     sync,
                                         digits, oscWaves, lfoWaves, filterModes, responses, lamp};
        if (!skingen::WritePreview(skin, previewPath)) {
            std::fprintf(stderr, "tarvo-skingen: cannot write %s\n", previewPath);
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4)
        return Usage();
    if (argc == 4 && std::strcmp(argv[2], "--preview") != 0)
        return Usage();
    const int status = Run(argv[1], argc == 4 ? argv[3] : nullptr);
    // Cairo and fontconfig keep fonts cached for the life of the process; hand them back so a
    // sanitizer build of the tool reports only leaks of our own.
    cairo_debug_reset_static_data();
    FcFini();
    return status;
}
