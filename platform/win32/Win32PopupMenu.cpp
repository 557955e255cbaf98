#include "platform/win32/Win32PopupMenu.h"

#include "platform/win32/WideText.h"

#include <string>

namespace tarvo {

namespace {

// A menu item's command is its depth-first number plus one: the menu reports "nothing chosen" as
// 0, and item number 0 must stay choosable.
constexpr int32_t kCommandOffset = 1;
// Menu commands travel in 16 bits; items numbered beyond cannot be reported and are left out.
constexpr int32_t kMaxItemNumber = 0xFFFF - kCommandOffset;

std::wstring MenuText(const std::string& text) {
    const std::wstring wide = platform::WidenUtf8(text);
    // "&" marks a keyboard mnemonic in Windows menus: "Bass & Pad" must show as typed.
    std::wstring shown;
    shown.reserve(wide.size());
    for (wchar_t c : wide) {
        shown.push_back(c);
        if (c == L'&')
            shown.push_back(L'&');
    }
    return shown;
}

UINT ItemFlags(int32_t flags) {
    UINT result = MF_STRING;
    if (flags & menuflag::kGrayed)
        result |= MF_GRAYED;
    if (flags & menuflag::kDisabled)
        result |= MF_DISABLED;
    if (flags & menuflag::kChecked)
        result |= MF_CHECKED;
    return result;
}

// Numbers as PopupMenu::FindNumbered does: this menu's own items from `first`, then each
// submenu's in item order. Null when the system refuses the menu.
HMENU BuildMenu(const PopupMenu& menu, int32_t first) {
    HMENU handle = CreatePopupMenu();
    if (!handle)
        return nullptr;
    int32_t nextSubmenuFirst = first + static_cast<int32_t>(menu.items.size());
    for (size_t i = 0; i < menu.items.size(); ++i) {
        const PopupMenuItem& item = menu.items[i];
        const int32_t number = first + static_cast<int32_t>(i);
        if (item.submenu) {
            // A submenu keeps its numbers even when it cannot be shown, so the rest still match.
            const int32_t submenuFirst = nextSubmenuFirst;
            nextSubmenuFirst += item.submenu->NumberCount();
            if (item.flags & menuflag::kSeparator)
                continue;
            HMENU submenu = BuildMenu(*item.submenu, submenuFirst);
            if (!submenu)
                continue;
            const std::wstring text = MenuText(menu.DisplayText(i));
            if (!AppendMenuW(handle, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(submenu),
                             text.c_str()))
                DestroyMenu(submenu);
            continue;
        }
        if (item.flags & menuflag::kSeparator) {
            AppendMenuW(handle, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        if (number > kMaxItemNumber)
            continue;
        const std::wstring text = MenuText(menu.DisplayText(i));
        AppendMenuW(handle, ItemFlags(item.flags), static_cast<UINT_PTR>(number + kCommandOffset),
                    text.c_str());
    }
    return handle;
}

} // namespace

PopupMenu* TrackWin32PopupMenu(HWND owner, PopupMenu& menu, const ScreenRect& rect) {
    menu.ClearChoice();
    if (!owner)
        return nullptr;
    HMENU handle = BuildMenu(menu, 0);
    if (!handle)
        return nullptr;
    POINT at{rect.left, rect.bottom};
    ClientToScreen(owner, &at);
    // The command comes back as the result rather than as a message in the owner's queue.
    const int command = static_cast<int>(
        TrackPopupMenu(handle, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD, at.x,
                       at.y, 0, owner, nullptr));
    // Destroys the submenus with it.
    DestroyMenu(handle);
    if (command < kCommandOffset)
        return nullptr;
    int32_t position = -1;
    PopupMenu* holder = menu.FindNumbered(command - kCommandOffset, position);
    if (!holder)
        return nullptr;
    holder->chosen = position;
    return holder;
}

} // namespace tarvo
