#pragma once
// The options menu: program clipboard, program and bank files, the startup bank, the program
// folder, the global MIDI options, the configuration file, the update check and the maker's web
// site. The button itself is part of the background image.
//
// Threads: UI thread only.

#include "editor/Control.h"
#include "editor/PopupMenu.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarvo {

class Synth;

class OptionsButton : public Control {
public:
    OptionsButton(Synth* synth, const ScreenRect& rect, int32_t identifier);

    // Shows the menu at the click point and carries out the chosen command.
    void PressAt(int32_t x, int32_t y, const MouseModifiers& modifiers) override;
    bool Paint(Editor& editor) override;

    // The menu as it is shown, with the grey and check marks of the moment.
    std::unique_ptr<PopupMenu> BuildMenu() const;
    // The command of the item at `position` of `menu` (the top level or one of its submenus);
    // -1 for none.
    static int CommandOf(const PopupMenu& top, const PopupMenu& menu, int32_t position);

private:
    Synth* synth_;
};

// The web site's name as the menu gives it: the address without its scheme and final slash.
std::string WebSiteName(const std::string& address);

} // namespace tarvo
