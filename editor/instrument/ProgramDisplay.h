#pragma once
// The current program's number and name. A click on the name renames the program in place; a
// click on the number opens the program menu (four submenus of sixteen programs).
//
// Threads: UI thread only (RequestRedraw aside, see Control).

#include "editor/Control.h"
#include "editor/PopupMenu.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tarvo {

class Synth;

class ProgramDisplay : public Control {
public:
    static constexpr int32_t kProgramsPerSubmenu = 16;
    static constexpr int32_t kSubmenus = 4;

    ProgramDisplay(Synth* synth, const ScreenRect& numberRect, const ScreenRect& nameRect);

    void PressAt(int32_t x, int32_t y, const MouseModifiers& modifiers) override;
    bool Paint(Editor& editor) override;
    // The finished rename.
    void AcceptEntryText(const std::string& text) override;

    // The texts shown for the current program: "07" and the name cut to 32 bytes.
    std::string NumberText() const;
    std::string NameText() const;
    // The program menu as it is shown: submenus "00 - 15" .. "48 - 63", items "05: name", the
    // current program checked.
    std::unique_ptr<PopupMenu> BuildProgramMenu() const;

    const ScreenRect& NumberRect() const { return numberRect_; }
    const ScreenRect& NameRect() const { return nameRect_; }

private:
    static constexpr size_t kMaxShownNameBytes = 32;

    void RunProgramMenu(Editor& editor);

    Synth* synth_;
    ScreenRect numberRect_;
    ScreenRect nameRect_;
};

} // namespace tarvo
