#pragma once
// Pop-up menus of the X11 editor: override-redirect windows drawn with our own drawing layer.
// `MenuPanel` lays out and draws one level of a `PopupMenu` (texts with their numbering prefix,
// check marks, greyed items, separators, submenu arrows); `MenuSession` shows the levels, grabs
// pointer and keyboard, and follows the user until an item is chosen or the menu is dismissed
// (Escape at the top level, a click outside). It behaves like a Windows pop-up menu tracked with
// the left button: the release that follows the opening press chooses nothing unless the pointer
// moved onto an item first.
//
// Threads: UI thread only.

#include "editor/PopupMenu.h"
#include "editor/ScreenRect.h"
#include "editor/TextStyle.h"
#include "editor/draw/Bitmap.h"
#include "platform/linux/X11Modal.h"
#include "platform/linux/X11Pixels.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvo::platform::x11 {

class MenuPanel {
public:
    static constexpr int32_t kItemHeight = 22;
    static constexpr int32_t kSeparatorHeight = 9;
    static constexpr int32_t kFrame = 3; // border and padding above the first and below the last
    static constexpr int32_t kCheckColumn = 26;
    static constexpr int32_t kArrowColumn = 28;
    static constexpr int32_t kMinWidth = 120;

    explicit MenuPanel(PopupMenu& menu);

    PopupMenu& Model() const { return *menu_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    size_t ItemCount() const { return items_.size(); }
    // Item `index`'s rectangle in panel coordinates.
    ScreenRect ItemRect(size_t index) const;
    // The item at panel point (x, y), -1 for none (the frame, outside).
    int32_t ItemAt(int32_t x, int32_t y) const;
    // Items the user can choose: not a separator, not grayed or disabled, no submenu.
    bool Choosable(size_t index) const;
    bool OpensSubmenu(size_t index) const;
    // Where keyboard navigation may stop (everything but separators).
    bool Reachable(size_t index) const;
    // The panel with `highlighted` (-1: none) drawn into `target`, which it resizes to fit.
    void Draw(Bitmap& target, int32_t highlighted);

private:
    struct Item {
        std::string text;
        int32_t flags = 0;
        bool submenu = false;
        int32_t top = 0;
        int32_t bottom = 0;
    };

    PopupMenu* menu_;
    TextStyle style_;
    std::vector<Item> items_;
    int32_t width_ = kMinWidth;
    int32_t height_ = 2 * kFrame;
};

// Where a panel of `width` × `height` goes so it stays on a `screenWidth` × `screenHeight`
// screen: at (x, y) when it fits; otherwise moved left, or above `flipTop` (bottom edge there)
// when it runs off the bottom, or up as far as needed.
ScreenRect PlacePanel(int32_t x, int32_t y, int32_t width, int32_t height, int32_t flipTop,
                      int32_t screenWidth, int32_t screenHeight);

class MenuSession : public ModalClient {
public:
    // `anchor` is the editor rectangle the menu belongs to, in root coordinates: the menu opens
    // at its left and bottom.
    MenuSession(Display* display, Window root, int32_t screenWidth, int32_t screenHeight,
                PopupMenu& menu, const ScreenRect& anchor);
    ~MenuSession() override;
    MenuSession(const MenuSession&) = delete;
    MenuSession& operator=(const MenuSession&) = delete;

    // Shows the top level and grabs the pointer and keyboard. False when no window could be
    // made.
    bool Open();
    // The (sub)menu holding the chosen item, its `chosen` set; null when dismissed.
    PopupMenu* Result() const { return result_; }

    bool HandleEvent(XEvent& event) override;
    bool Finished() const override { return finished_; }

private:
    struct Level {
        std::unique_ptr<MenuPanel> panel;
        Window window = 0;
        ScreenRect rect; // root coordinates
        int32_t highlighted = -1;
        int32_t openedFrom = -1; // the item of the level above that opened this one
        std::unique_ptr<Bitmap> pixels;
    };

    bool OpenLevel(PopupMenu& menu, const ScreenRect& rect, int32_t openedFrom);
    void CloseLevelsAbove(size_t keep);
    void Redraw(Level& level);
    void SetHighlight(size_t level, int32_t item);
    void OpenSubmenu(size_t level, int32_t item, bool highlightFirst);
    void Choose(size_t level, int32_t item);
    void Dismiss() { finished_ = true; }
    // The level and item under a root point; false when outside every level.
    bool Locate(int32_t rootX, int32_t rootY, size_t& level, int32_t& item) const;
    void HandleMotion(int32_t rootX, int32_t rootY);
    void HandleKey(XKeyEvent& event);
    void StepHighlight(int32_t direction);

    Display* display_;
    Window root_;
    int32_t screenWidth_;
    int32_t screenHeight_;
    PopupMenu& menu_;
    ScreenRect anchor_;
    VisualLayout layout_;
    GC gc_ = nullptr;
    std::vector<Level> levels_;
    bool pointerGrabbed_ = false;
    bool keyboardGrabbed_ = false;
    // Whether a release may choose: after the pointer moved onto an item, or a press in a menu.
    bool armed_ = false;
    bool finished_ = false;
    PopupMenu* result_ = nullptr;
};

} // namespace tarvo::platform::x11
