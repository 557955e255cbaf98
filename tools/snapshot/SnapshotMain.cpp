// tarvo-snapshot: builds the editor of an instrument instance without a window, draws the whole
// of it and writes the back buffer as a PNG file; optionally compares it with a reference
// screenshot. Exit status 0 on success, 1 when something fails or the comparison finds a
// difference, 2 for a wrong command line.

#include "PngWriter.h"
#include "ScreenshotCompare.h"

#include "editor/HeadlessEditor.h"
#include "editor/draw/Blit.h"
#include "editor/draw/PngImage.h"
#include "host/PluginFactory.h"
#include "instrument/Synth.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace tarvo;

// Printed to stderr whenever ParseOptions fails, after which main exits with status 2.
const char* kUsage =
    "usage: tarvo-snapshot [options] OUTPUT.png\n"
    "  --program N        show program N (0..63) of the bank instead of the first\n"
    "  --fxp FILE         load a program file (.fxp) into the current program first\n"
    "  --compare REF.png  compare the render with a reference screenshot: everything but text\n"
    "                     must match to the bit; on a difference OUTPUT.png marks it in magenta\n"
    "  --strict-text      with --compare, text must match too (same font renderer)\n";

// An empty `fxp` or `reference` means the option was not given; `output` stays empty until the
// first argument that does not start with a dash.
struct Options {
    int program = 0;
    std::string fxp;
    std::string reference;
    bool strictText = false;
    std::string output;
};

// Returns false on an unknown option, an option given as the last argument without its value, a
// second positional argument or a bad program number. It returns true only once an output path is
// set.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--program" && hasValue) {
            const char* text = argv[++i];
            const char* end = text + std::strlen(text);
            // The whole text must be consumed: "12x" stops before `end` and fails. "-1" parses but
            // fails the range check, and too many digits give result_out_of_range.
            const auto [ptr, ec] = std::from_chars(text, end, options.program);
            if (ec != std::errc() || ptr != end || options.program < 0 ||
                options.program >= PluginCore::kNumPrograms)
                return false;
        } else if (arg == "--fxp" && hasValue) {
            options.fxp = argv[++i];
        } else if (arg == "--compare" && hasValue) {
            options.reference = argv[++i];
        } else if (arg == "--strict-text") {
            options.strictText = true;
        } else if (!arg.empty() && arg[0] != '-' && options.output.empty()) {
            options.output = arg;
        } else {
            return false;
        }
    }
    return !options.output.empty();
}

// Reads the whole file into memory before decoding. The caller treats a null result as an
// unreadable reference.
std::unique_ptr<MemBitmap> ReadPngFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    return DecodePng(bytes.data(), bytes.size());
}

// Closes the instance the way a host does.
struct InstanceCloser {
    // As the deleter, this sends effClose once main leaves by any return after creation;
    // unique_ptr does not call it for a null instance.
    void operator()(vst2::EffectRecord* effect) const {
        effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
    }
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Called before the instance is created. The dynamic_cast below rejects any editor that is not
    // a HeadlessEditor, which ends in exit status 1.
    HeadlessEditor::UseForNewInstances(true);
    std::unique_ptr<vst2::EffectRecord, InstanceCloser> effect(CreatePluginInstance(nullptr));
    auto* synth = effect ? dynamic_cast<Synth*>(VstPlugin::FromEffect(effect.get())) : nullptr;
    auto* editor = synth ? dynamic_cast<HeadlessEditor*>(synth->GetEditor()) : nullptr;
    if (!editor) {
        std::fputs("tarvo-snapshot: the instrument has no editor\n", stderr);
        return 1;
    }
    // Program 0 is what the instance already shows, so no switch is made for it.
    if (options.program != 0)
        synth->SwitchProgram(options.program);
    // Loaded after the switch, so the file goes into the program chosen with --program.
    if (!options.fxp.empty() && !synth->LoadProgramFile(options.fxp)) {
        std::fprintf(stderr, "tarvo-snapshot: cannot load %s\n", options.fxp.c_str());
        return 1;
    }
    editor->open = true; // as a host would show it: the lamp and menus behave as in a window
    editor->DrawAll();
    Bitmap* back = editor->BackBuffer();
    std::string error;
    if (options.reference.empty()) {
        // Without --compare, the back buffer is written as it is, and the file is the whole
        // result.
        if (!back || !snapshot::WritePng(options.output, *back, error)) {
            std::fprintf(stderr, "tarvo-snapshot: %s\n", back ? error.c_str() : "no back buffer");
            return 1;
        }
        return 0;
    }

    const auto reference = ReadPngFile(options.reference);
    if (!reference) {
        std::fprintf(stderr, "tarvo-snapshot: cannot read %s\n", options.reference.c_str());
        return 1;
    }
    // Keeps a copy of the full render with text. The redraw below leaves a text-free render in the
    // back buffer, and CompareScreenshots receives both.
    MemBitmap withText(back->Width(), back->Height());
    BlitImage(&withText, back, 0, 0, nullptr, 1.0f, kBlitCopy);
    editor->drawTexts = false;
    editor->DrawAll();
    // Restored at once, so the editor keeps drawing text for anything done later.
    editor->drawTexts = true;
    const snapshot::CompareResult result =
        snapshot::CompareScreenshots(withText, *editor->BackBuffer(), *reference);
    // Text tolerates mismatch up to half its pixels unless --strict-text is given. With 1000 text
    // pixels, 500 differing passes and 501 fails. A size mismatch always counts as different.
    const bool same = result.sameSize && result.differingOutsideText == 0 &&
                      (options.strictText ? result.differingText == 0
                                          : result.differingText * 2 <= result.textPixels);
    // Marks go into the copy with text, which is then written as OUTPUT.png whether or not it
    // differs.
    if (!same)
        snapshot::MarkDifferences(withText, *reference);
    if (!snapshot::WritePng(options.output, withText, error)) {
        std::fprintf(stderr, "tarvo-snapshot: %s\n", error.c_str());
        return 1;
    }
    // The verdict goes to stdout, and a difference also gives exit status 1.
    std::printf("%s: %s\n", same ? "same" : "DIFFERENT", result.Summary().c_str());
    return same ? 0 : 1;
}
