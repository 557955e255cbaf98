// The window shows the back buffer only where a redraw presents it. So after any change the
// back buffer must be what a full redraw would draw, and every pixel that changed must lie in a
// presented area; otherwise the window keeps stale pixels (a knob's value text under its rect).

#include <gtest/gtest.h>

#include "editor/HeadlessEditor.h"
#include "editor/draw/Blit.h"
#include "host/PluginFactory.h"
#include "instrument/Synth.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace tarvo;

struct InstanceCloser {
    void operator()(vst2::EffectRecord* effect) const {
        effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
    }
};

std::unique_ptr<MemBitmap> CopyOf(Bitmap& bitmap) {
    auto copy = std::make_unique<MemBitmap>(bitmap.Width(), bitmap.Height());
    BlitImage(copy.get(), &bitmap, 0, 0, nullptr, 1.0f, kBlitCopy);
    return copy;
}

TEST(BackBuffer, EveryChangeIsPresentedWholeAndLeavesWhatAFullRedrawDraws) {
    // A user of its own, so no startup bank changes the first program.
    char folder[] = "/tmp/tarvo-backbuffer-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", folder, 1);
    HeadlessEditor::UseForNewInstances(true);
    std::unique_ptr<vst2::EffectRecord, InstanceCloser> effect(CreatePluginInstance(nullptr));
    HeadlessEditor::UseForNewInstances(false);
    auto* synth = effect ? dynamic_cast<Synth*>(VstPlugin::FromEffect(effect.get())) : nullptr;
    auto* editor = synth ? dynamic_cast<HeadlessEditor*>(synth->GetEditor()) : nullptr;
    ASSERT_NE(editor, nullptr);
    editor->open = true;
    editor->DrawAll();

    // Knobs in every row (the lowest one's value text lies below every other control), a
    // source selector, the voices, a button, and a whole program.
    const struct {
        int parameter;
        float value;
    } changes[] = {{4, 0.93f}, {10, 0.1f}, {32, 0.77f}, {13, 0.5f},
                   {0, 0.3f},  {5, 1.0f},  {-1, 7.0f}};
    for (const auto& change : changes) {
        const auto before = CopyOf(*editor->BackBuffer());
        if (change.parameter >= 0)
            effect->setParameter(effect.get(), change.parameter, change.value);
        else
            synth->SwitchProgram(static_cast<int>(change.value));
        editor->presented.clear();
        for (int tick = 0; tick < 5 && editor->Tick(); ++tick) {
        }
        const auto ticked = CopyOf(*editor->BackBuffer());
        ScreenRect shown;
        for (const ScreenRect& area : editor->presented)
            shown = Unite(shown, area);
        size_t unshown = 0;
        for (int y = 0; y < ticked->Height(); ++y)
            for (int x = 0; x < ticked->Width(); ++x)
                unshown += ticked->Row(y)[x] != before->Row(y)[x] && !shown.Contains(x, y);
        EXPECT_EQ(unshown, 0u) << "changed pixels never presented, parameter " << change.parameter;

        editor->DrawAll();
        size_t differing = 0;
        for (int y = 0; y < ticked->Height(); ++y)
            for (int x = 0; x < ticked->Width(); ++x)
                differing += ticked->Row(y)[x] != editor->BackBuffer()->Row(y)[x];
        EXPECT_EQ(differing, 0u) << "parameter " << change.parameter;
    }
    effect.reset();
    setenv("HOME", savedHome.c_str(), 1);
    std::filesystem::remove_all(folder);
}

} // namespace
