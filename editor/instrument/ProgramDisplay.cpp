/*
 * Draws the current program's number and name and answers clicks on them. A click on the name
 * starts an in-place text entry, and AcceptEntryText stores the result as the program's name. Any
 * other click runs the program menu, which BuildProgramMenu fills under the instance mutex. After
 * either kind of click, every control of the editor is marked.
 */
#include "editor/instrument/ProgramDisplay.h"

#include "core/ProgramSlot.h"
#include "editor/Editor.h"
#include "editor/instrument/TextCut.h"
#include "editor/instrument/TextStyles.h"
#include "instrument/Synth.h"

#include <algorithm>
#include <cstdio>

namespace tarvo {

namespace {
// Characters the rename entry takes.
constexpr int32_t kNameEntryChars = 253;
} // namespace

ProgramDisplay::ProgramDisplay(Synth* synth, const ScreenRect& numberRect,
                               const ScreenRect& nameRect)
    : Control(synth, Unite(numberRect, nameRect), controlid::kNone, BlendSpec{}), synth_(synth),
      numberRect_(numberRect), nameRect_(nameRect) {
    // Limits how many characters the rename entry accepts.
    textEntryLength = kNameEntryChars;
    textStyle = ProgramTextStyle();
}

std::string ProgramDisplay::NumberText() const {
    if (!synth_)
        return {};
    PlugLock lock(synth_->Mutex());
    char text[16];
    // Program 7 gives "07".
    std::snprintf(text, sizeof text, "%02d", synth_->CurrentProgram());
    return text;
}

std::string ProgramDisplay::NameText() const {
    if (!synth_)
        return {};
    PlugLock lock(synth_->Mutex());
    // Cut to 32 bytes without leaving half a UTF-8 sequence at the end.
    return CutText(synth_->ProgramName(synth_->CurrentProgram()), kMaxShownNameBytes);
}

bool ProgramDisplay::Paint(Editor& editor) {
    editor.DrawText(textStyle, NumberText(), numberRect_);
    editor.DrawText(textStyle, NameText(), nameRect_);
    return true;
}

std::unique_ptr<PopupMenu> ProgramDisplay::BuildProgramMenu() const {
    auto menu = std::make_unique<PopupMenu>();
    PopupMenu* submenus[kSubmenus];
    for (int32_t s = 0; s < kSubmenus; ++s) {
        char title[32];
        // Submenu 1 is titled "16 - 31".
        std::snprintf(title, sizeof title, "%02d - %02d", s * kProgramsPerSubmenu,
                      (s + 1) * kProgramsPerSubmenu - 1);
        submenus[s] = &menu->AddSubmenu(title);
    }
    // Without a synth, the menu holds only the empty submenus.
    if (!synth_)
        return menu;
    PlugLock lock(synth_->Mutex());
    const int current = synth_->CurrentProgram();
    for (int n = 0; n < PluginCore::kNumPrograms; ++n) {
        char text[64];
        std::snprintf(text, sizeof text, "%02u: %s", static_cast<unsigned>(n),
                      CutText(synth_->ProgramName(n), kMaxShownNameBytes).c_str());
        // Programs past the last range would go into the last submenu.
        PopupMenu& submenu = *submenus[std::min(n / kProgramsPerSubmenu, kSubmenus - 1)];
        submenu.AddItem(text, n == current ? menuflag::kChecked : 0);
    }
    return menu;
}

void ProgramDisplay::RunProgramMenu(Editor& editor) {
    const std::unique_ptr<PopupMenu> menu = BuildProgramMenu();
    const PopupMenu* chosen = editor.RunPopupMenu(*menu, rect);
    // No menu, or a negative choice, means the menu was dismissed.
    if (!chosen || chosen->chosen < 0)
        return;
    for (int32_t s = 0; s < kSubmenus; ++s) {
        // The submenu that holds the choice gives the range's first program. Item 5 of submenu 2
        // switches to 2 * 16 + 5 = 37.
        if (chosen == menu->items[static_cast<size_t>(s)].submenu.get()) {
            synth_->SwitchProgram(s * kProgramsPerSubmenu + chosen->chosen);
            return;
        }
    }
}

void ProgramDisplay::PressAt(int32_t x, int32_t y, const MouseModifiers&) {
    Editor* editor = OwnerEditor();
    if (!editor || !synth_)
        return;
    if (nameRect_.Contains(x, y)) {
        std::string name;
        {
            PlugLock lock(synth_->Mutex());
            // The name is copied in its own scope, so the mutex is free again before the text
            // entry starts.
            name = synth_->ProgramName(synth_->CurrentProgram());
        }
        editor->StartTextEntry(this, textStyle, nameRect_,
                               CutText(name, ProgramSlot::kMaxNameChars), nullptr);
    } else {
        RunProgramMenu(*editor);
    }
    // Every control is marked, because a program switch or a rename can change what any of them
    // shows.
    for (const auto& control : editor->Controls())
        control->MarkDirty(false);
}

void ProgramDisplay::AcceptEntryText(const std::string& text) {
    if (!synth_)
        return;
    // The slot keeps at most this many bytes; cutting here keeps a character whole.
    synth_->ModifyCurrentPreset(CutText(text, ProgramSlot::kMaxNameChars).c_str());
    // The host is told about the new name and about all parameters of the modified program.
    synth_->NotifyHostDisplayChanged();
    synth_->NotifyAllParamsToHost();
    MarkDirty(false);
}

} // namespace tarvo
