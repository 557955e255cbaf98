/*
 * Builds the options popup afresh on each press from a constant item list, taking the greyed and
 * checked flags from the synth's program commands. It then maps the chosen item back to a command
 * number. A top-level item's number is its position, and each submenu counts from its first
 * command. Opening the web site goes through the editor; every other command goes to the synth.
 */
#include "editor/instrument/OptionsButton.h"

#include "editor/Editor.h"
#include "instrument/ProgramCommands.h"
#include "instrument/Synth.h"
#include "update/UpdateServer.h"

namespace tarvo {

namespace {
// Where the items of each submenu start counting in the command numbers.
constexpr int kFirstMidiCommand = command::kMidiThru;
constexpr int kFirstOnlineCommand = command::kCheckForUpdate;
constexpr size_t kMidiSubmenuPosition = command::kGlobalMidiSettings;
constexpr size_t kOnlineSubmenuPosition = command::kGoOnline;

// A top-level item's command is its position; null marks a separator.
constexpr const char* kTopItems[] = {
    "Copy Program",
    "Paste Program",
    "Init Program",
    nullptr,
    "Load Program",
    "Save Program",
    "Load Bank",
    "Save Bank",
    nullptr,
    "Select Startup Bank",
    "Load Startup Bank",
    "Unselect Startup Bank",
    nullptr,
    "Default Path for Program Files",
    "Global MIDI Settings...",
    "Reload Configuration",
    "Save Configuration",
    nullptr,
    "Go Online...",
};
} // namespace

std::string WebSiteName(const std::string& address) {
    std::string name = address;
    if (const size_t scheme = name.find("://"); scheme != std::string::npos)
        name.erase(0, scheme + 3);
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    return name;
}

OptionsButton::OptionsButton(Synth* synth, const ScreenRect& rect, int32_t identifier)
    : Control(synth, rect, identifier, BlendSpec{}), synth_(synth) {}

// Draws nothing of its own.
bool OptionsButton::Paint(Editor&) { return true; }

std::unique_ptr<PopupMenu> OptionsButton::BuildMenu() const {
    auto flagsOf = [this](int number) {
        const MenuItemState state = synth_ ? synth_->Commands().ItemState(number) : MenuItemState{};
        // Merges the item's greyed and checked state into menu flags.
        return (state.greyed ? menuflag::kGrayed : 0) | (state.checked ? menuflag::kChecked : 0);
    };
    auto menu = std::make_unique<PopupMenu>();
    int position = 0;
    for (const char* text : kTopItems) {
        // Counts separators and submenus too, so `number` equals the item's index in the top menu.
        const int number = position++;
        if (!text) {
            menu->AddSeparator();
        } else if (number == command::kGlobalMidiSettings) {
            PopupMenu& midi = menu->AddSubmenu(text);
            midi.AddItem("MIDI Thru", flagsOf(command::kMidiThru));
            midi.AddItem("Ignore Program Change", flagsOf(command::kIgnoreProgramChange));
        } else if (number == command::kGoOnline) {
            PopupMenu& online = menu->AddSubmenu(text);
            online.AddItem("Check Online for Update", flagsOf(command::kCheckForUpdate));
            // The item shows the site's address without scheme or trailing slash.
            online.AddItem("Visit " + WebSiteName(update::WebSiteAddress()),
                           flagsOf(command::kOpenWebSite));
        } else {
            menu->AddItem(text, flagsOf(number));
        }
    }
    return menu;
}

// Gives -1 for a negative position (nothing chosen) and for a menu that is neither the top menu
// nor one of its two submenus. Submenus are recognised by address at their known positions: the
// second MIDI item gives kFirstMidiCommand + 1.
int OptionsButton::CommandOf(const PopupMenu& top, const PopupMenu& menu, int32_t position) {
    if (position < 0)
        return -1;
    if (&menu == &top)
        return position;
    const auto submenuAt = [&top](size_t at) {
        // Guards against the top menu having fewer items than the submenu position.
        return at < top.items.size() ? top.items[at].submenu.get() : nullptr;
    };
    if (&menu == submenuAt(kMidiSubmenuPosition))
        return kFirstMidiCommand + position;
    if (&menu == submenuAt(kOnlineSubmenuPosition))
        return kFirstOnlineCommand + position;
    return -1;
}

void OptionsButton::PressAt(int32_t x, int32_t y, const MouseModifiers&) {
    Editor* editor = OwnerEditor();
    if (!editor || !synth_)
        return;
    // `menu` owns any submenu `chosen` may point into and lives until PressAt returns, so the
    // pointer stays valid for CommandOf.
    const std::unique_ptr<PopupMenu> menu = BuildMenu();
    const PopupMenu* chosen = editor->RunPopupMenu(*menu, ScreenRect{x, y, x, y});
    if (!chosen)
        return;
    const int number = CommandOf(*menu, *chosen, chosen->chosen);
    // The web site opens through the editor. Any other non-negative command goes to the synth, and
    // -1 does nothing.
    if (number == command::kOpenWebSite)
        editor->OpenWebAddress(update::WebSiteAddress(), "", nullptr, nullptr);
    else if (number >= 0)
        synth_->RunProgramCommand(number);
}

} // namespace tarvo
