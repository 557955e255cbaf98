#pragma once
// A small plug-in for tests of the control framework: five parameters of the kinds the editor
// treats differently, and a log of everything the editor tells the host (gestures, changes) in
// the order it happened. A headless editor of 200 x 100 pixels is built with it; the test adds
// its controls and then calls Attach, as the instrument does before handing its editor over.

#include "core/PluginCore.h"
#include "editor/HeadlessEditor.h"
#include "editor/controls/KnobControl.h"
#include "editor/draw/Bitmap.h"
#include "editor/draw/ImageCache.h"

#include <memory>
#include <utility>
#include <vector>

namespace tarvo::test {

class EditorTestPlugin : public PluginCore {
public:
    static constexpr int kCutoff = 0; // continuous 0..1, default 0.5
    static constexpr int kVoices = 1; // integer 1..16, default 8
    static constexpr int kWave = 2;   // enumeration Saw, Square, Sine, Noise; default Square
    static constexpr int kShift = 3;  // continuous 0..48, shown negated, default 12
    static constexpr int kSync = 4;   // integer 0..1, default 0

    // One call the editor made into the host side.
    struct Call {
        enum Kind { kBegin, kChange, kEnd } kind;
        int index;
        double value; // the normalised value of a change; 0 otherwise
        friend bool operator==(const Call&, const Call&) = default;
    };

    EditorTestPlugin() {
        ParamAt(kCutoff)->DefineNumber("Cutoff", 0.5, 0.0, 1.0, 0.01, 1.0);
        ParamAt(kVoices)->DefineInteger("Voices", 8, 1, 16);
        static const char* const kWaves[] = {"Saw", "Square", "Sine", "Noise"};
        ParamAt(kWave)->DefineEnumeration("Wave", 1, 4, kWaves);
        ParamAt(kShift)->DefineNumber("Shift", 12.0, 0.0, 48.0, 0.5, 1.0);
        ParamAt(kShift)->negateDisplay = true;
        ParamAt(kSync)->DefineInteger("Sync", 0, 0, 1);
        pending_ = std::make_unique<HeadlessEditor>(this, 200, 100);
        headless_ = pending_.get();
    }

    // Hands the editor to the core: every control gets its parameter's value.
    void Attach() { AttachEditor(std::move(pending_)); }

    void BeginParamGesture(int index) override { calls.push_back({Call::kBegin, index, 0.0}); }
    void NotifyHostParamChange(int index, double value) override {
        calls.push_back({Call::kChange, index, value});
    }
    void EndParamGesture(int index) override { calls.push_back({Call::kEnd, index, 0.0}); }
    void IdleTick() override { ++idleTicks; }
    void EditorResized() override { ++resizes; }

    HeadlessEditor& Headless() { return *headless_; }
    template <class T, class... Args> T* Add(Args&&... args) {
        return static_cast<T*>(
            headless_->AttachControl(std::make_unique<T>(this, std::forward<Args>(args)...)));
    }

    std::vector<Call> calls;
    int idleTicks = 0;
    int resizes = 0;

private:
    std::unique_ptr<HeadlessEditor> pending_;
    HeadlessEditor* headless_ = nullptr;
};

// A knob with nothing to draw: the framework's behaviour without any image.
class PlainKnob : public KnobControl {
public:
    using KnobControl::KnobControl;
    bool Paint(Editor&) override { return true; }
};

// A skin image of `frames` frames of `width` x `height` each, stacked (or side by side), frame k
// (from 1) filled with FrameColour(k); kept in the image cache under `id` (an id no skin uses).
inline Pixel FrameColour(int frame) { return PackPixel(255, 10 * frame, 100 + frame, 200 - frame); }

inline Bitmap* FramedTestImage(int id, int width, int height, int frames, bool horizontal = false) {
    if (Bitmap* cached = FindCachedImage(id))
        return cached;
    auto image = std::make_unique<MemBitmap>(horizontal ? width * frames : width,
                                             horizontal ? height : height * frames);
    for (int y = 0; y < image->Height(); ++y) {
        for (int x = 0; x < image->Width(); ++x)
            image->Row(y)[x] = FrameColour(1 + (horizontal ? x / width : y / height));
    }
    return StoreCachedImage(id, std::move(image));
}

} // namespace tarvo::test
