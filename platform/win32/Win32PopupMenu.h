#pragma once
// Shows the editor's pop-up menu model as a Windows pop-up menu. UI thread only.

#include "editor/PopupMenu.h"
#include "editor/ScreenRect.h"

#include <windows.h>

namespace tarvo {

// Shows `menu` with its top-left corner at `rect`'s left and bottom (in `owner`'s client
// coordinates) and waits for the user (the menu runs its own message loop). Returns the
// (sub)menu holding the chosen item with its `chosen` set, or null when the user chose nothing.
PopupMenu* TrackWin32PopupMenu(HWND owner, PopupMenu& menu, const ScreenRect& rect);

} // namespace tarvo
