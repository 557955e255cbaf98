#pragma once
// The model of a pop-up menu. The window backend shows it (numbering the items depth-first: a
// menu's own items first, then its submenus in item order) and reports the choice by setting
// `chosen` on the (sub)menu that holds the chosen item.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvo {

namespace menuflag {
static constexpr int32_t kGrayed = 1;
static constexpr int32_t kDisabled = 2;
static constexpr int32_t kChecked = 4;
static constexpr int32_t kSeparator = 8;
} // namespace menuflag

class PopupMenu;

struct PopupMenuItem {
    std::string text;
    int32_t flags = 0;
    std::unique_ptr<PopupMenu> submenu; // or none
};

class PopupMenu {
public:
    // 0 plain; 1, 2, 3: items prefixed by their position from 1 with "%1d: ", "%02d: ", "%03d: ".
    int32_t prefixMode = 0;
    int32_t chosen = -1; // position of the chosen item in this menu, -1 when none
    std::vector<PopupMenuItem> items;

    // Appends at -1 (or a position at or past the end), else inserts at `position`.
    PopupMenuItem& AddItem(const std::string& text, int32_t flags = 0, int32_t position = -1);
    // Adds an item that opens `submenu`.
    PopupMenu& AddSubmenu(const std::string& text, std::unique_ptr<PopupMenu> submenu,
                          int32_t position = -1);
    PopupMenu& AddSubmenu(const std::string& text);
    void AddSeparator() { AddItem("", menuflag::kSeparator); }

    // The text the backend shows for item `position` (prefix applied).
    std::string DisplayText(size_t position) const;

    // Depth-first numbering: the menu holding item `number` (counting from `first` here), with
    // its position there; null when no item has that number. Separators and submenu items take
    // numbers too, as in the Windows menus built from this model.
    PopupMenu* FindNumbered(int32_t number, int32_t& position, int32_t first = 0);
    // How many numbers this menu and its submenus take.
    int32_t NumberCount() const;

    // Clears every `chosen` in the tree.
    void ClearChoice();
};

} // namespace tarvo
