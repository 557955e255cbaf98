#pragma once
// A real instrument with its headless editor "open", driven through the editor's mouse entry
// points at layout coordinates, and a host callback that records what the host is told.

#include "editor/HeadlessEditor.h"
#include "host/Vst2Abi.h"
#include "instrument/ProgramCommands.h"
#include "instrument/Tarvo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tarvo::test {

// What the host heard: automation, gestures and display updates, in order.
struct HostEvent {
    int32_t opcode;
    int32_t index;
    float value;
    friend bool operator==(const HostEvent&, const HostEvent&) = default;
};

// The host callback carries no user pointer, so one record serves the test that runs.
inline std::vector<HostEvent> gHostEvents;

inline vst2::IntPtr TARVO_VST_CALL RecordingHost(vst2::EffectRecord*, int32_t opcode, int32_t index,
                                                 vst2::IntPtr, void*, float opt) {
    switch (opcode) {
    case vst2::hostAutomate:
    case vst2::hostBeginEdit:
    case vst2::hostEndEdit:
    case vst2::hostUpdateDisplay:
        gHostEvents.push_back({opcode, index, opt});
        break;
    default:
        break;
    }
    return 0;
}

inline constexpr MouseModifiers kLeft{.left = true};
inline constexpr MouseModifiers kRight{.right = true};
inline constexpr MouseModifiers kShift{.shift = true};

class EditorTest : public ::testing::Test {
protected:
    EditorTest() {
        ProgramCommands::ForgetRememberedFolders();
        synth = std::make_unique<Tarvo>(RecordingHost);
        editor().open = true;
        gHostEvents.clear();
    }

    HeadlessEditor& editor() { return *static_cast<HeadlessEditor*>(synth->GetEditor()); }
    Control& control(size_t index) { return *editor().ControlAt(index); }

    // The parameter called `name`, found by its name alone.
    int ParamIndex(const std::string& name) const {
        for (int i = 0; i < PluginCore::kNumParams; ++i) {
            if (name == synth->ParamAt(i)->name)
                return i;
        }
        ADD_FAILURE() << "no parameter " << name;
        return -1;
    }
    double Plain(const std::string& name) const { return synth->ParamAt(ParamIndex(name))->value; }
    // As the host sets it: the core, then the controls bound to it.
    void SetPlain(const std::string& name, double plain) {
        const int index = ParamIndex(name);
        Parameter* p = synth->ParamAt(index);
        synth->SetParameterFromHost(index, static_cast<float>(p->ValueToNormalized(plain)));
        editor().ApplyPendingUpdates();
    }

    void Click(int32_t x, int32_t y, MouseModifiers modifiers = kLeft) {
        editor().MouseDown(x, y, modifiers);
        editor().MouseUp(x, y, modifiers);
    }
    // As a window delivers it: press, release, double click, release.
    void DoubleClick(int32_t x, int32_t y) {
        Click(x, y);
        editor().DoubleClick(x, y, kLeft);
        editor().MouseUp(x, y, kLeft);
    }
    // Opens the menu of the control at (x, y) and answers it with item `number` (-1 dismisses);
    // returns the menu as it was shown.
    HeadlessEditor::ShownMenu ChooseFromMenu(int32_t x, int32_t y, int32_t number) {
        editor().menuChoices = {number};
        const size_t before = editor().shownMenus.size();
        Click(x, y);
        if (editor().shownMenus.size() != before + 1) {
            ADD_FAILURE() << "no menu at " << x << ", " << y;
            return {};
        }
        return editor().shownMenus.back();
    }

    std::unique_ptr<Tarvo> synth;
};

} // namespace tarvo::test
