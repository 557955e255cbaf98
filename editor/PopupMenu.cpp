/*
 * Builds and queries the pop-up menu tree. Items live by value in each menu's vector, and submenus
 * are owned through unique_ptr. DisplayText formats the shown text, FindNumbered and NumberCount
 * map depth-first item numbers back to a menu and position, and ClearChoice resets `chosen` across
 * the whole tree.
 */
#include "editor/PopupMenu.h"

#include <cstdio>

namespace tarvo {

PopupMenuItem& PopupMenu::AddItem(const std::string& text, int32_t flags, int32_t position) {
    PopupMenuItem item;
    item.text = text;
    item.flags = flags;
    // The returned reference is into `items`, so a later AddItem on the same menu may reallocate
    // the vector and leave it dangling.
    if (position < 0 || static_cast<size_t>(position) >= items.size()) {
        items.push_back(std::move(item));
        return items.back();
    }
    return *items.insert(items.begin() + position, std::move(item));
}

PopupMenu& PopupMenu::AddSubmenu(const std::string& text, std::unique_ptr<PopupMenu> submenu,
                                 int32_t position) {
    PopupMenuItem& item = AddItem(text, 0, position);
    // A null submenu is replaced by a fresh empty one. The returned submenu reference stays valid
    // as items move, because the menu itself is on the heap.
    item.submenu = submenu ? std::move(submenu) : std::make_unique<PopupMenu>();
    return *item.submenu;
}

PopupMenu& PopupMenu::AddSubmenu(const std::string& text) {
    return AddSubmenu(text, std::make_unique<PopupMenu>());
}

std::string PopupMenu::DisplayText(size_t position) const {
    if (position >= items.size())
        return "";
    const std::string& text = items[position].text;
    const char* format = nullptr;
    switch (prefixMode) {
    case 1:
        format = "%1d: %s";
        break;
    case 2:
        format = "%02d: %s";
        break;
    case 3:
        format = "%03d: %s";
        break;
    default:
        return text;
    }
    // Numbers count from 1: prefixMode 2 at position 4 shows "05: text", and mode 1 at position 9
    // widens to "10: text".
    const int number = static_cast<int>(position) + 1;
    // The first call only measures. A formatting failure falls back to the unprefixed text.
    const int length = std::snprintf(nullptr, 0, format, number, text.c_str());
    if (length < 0)
        return text;
    std::string shown(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(shown.data(), shown.size(), format, number, text.c_str());
    shown.resize(static_cast<size_t>(length));
    return shown;
}

PopupMenu* PopupMenu::FindNumbered(int32_t number, int32_t& position, int32_t first) {
    const int32_t own = static_cast<int32_t>(items.size());
    if (number >= first && number - first < own) {
        position = number - first;
        return this;
    }
    // The own items take numbers first..first+own-1, and each submenu then takes a block in item
    // order. For example, with three items where item 1 has two subitems, number 4 gives that
    // submenu at position 1. Negative numbers never match.
    int32_t next = first + own;
    for (PopupMenuItem& item : items) {
        if (!item.submenu)
            continue;
        if (PopupMenu* found = item.submenu->FindNumbered(number, position, next))
            return found;
        // Skips past the whole numbered block of this submenu, nested submenus included, before
        // the next one is tried.
        next += item.submenu->NumberCount();
    }
    return nullptr;
}

int32_t PopupMenu::NumberCount() const {
    int32_t count = static_cast<int32_t>(items.size());
    for (const PopupMenuItem& item : items) {
        if (item.submenu)
            count += item.submenu->NumberCount();
    }
    return count;
}

void PopupMenu::ClearChoice() {
    chosen = -1;
    for (PopupMenuItem& item : items) {
        if (item.submenu)
            item.submenu->ClearChoice();
    }
}

} // namespace tarvo
