/*
 * Draws and runs the editor's pop-up menus as override-redirect X windows. MenuPanel lays out one
 * PopupMenu model (item tops, and a width from the measured text) and paints it into a bitmap.
 * MenuSession keeps a stack of levels, each holding a panel, a window and a bitmap. Level 0 is the
 * top menu; each deeper level is a submenu opened from the highlighted item of the level below.
 * After Open succeeds, HandleEvent turns motion, clicks and keys into highlight changes, opened or
 * closed levels, or a choice that ends the session.
 */
#include "platform/linux/X11PopupMenu.h"

#include "editor/draw/Blit.h"
#include "editor/draw/Font.h"
#include "editor/draw/FontCache.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace tarvo::platform::x11 {

namespace {

constexpr Pixel kBackground = PackPixel(255, 240, 240, 240);
constexpr Pixel kBorder = PackPixel(255, 151, 151, 151);
constexpr Pixel kText = PackPixel(255, 0, 0, 0);
constexpr Pixel kGrayedText = PackPixel(255, 109, 109, 109);
constexpr Pixel kHighlight = PackPixel(255, 0, 120, 215);
constexpr Pixel kHighlightText = PackPixel(255, 255, 255, 255);
constexpr Pixel kSeparator = PackPixel(255, 215, 215, 215);
constexpr int32_t kTextSize = 15; // character cell, pixels

// Another client (a host's own menu, a drag) may hold the pointer for a moment.
constexpr int kGrabAttempts = 20;
// Together with kGrabAttempts, Open waits at most about 20 × 10 ms = 200 ms for the pointer grab.
constexpr auto kGrabRetryDelay = std::chrono::milliseconds(10);

void Fill(Bitmap& target, int32_t x, int32_t y, int32_t width, int32_t height, Pixel colour) {
    FillRectangle(&target, x, y, width, height, colour, 1.0f, kBlitCopy);
}

// A check mark in a box of about 10 × 8 pixels with its top-left at (x, y): two strokes, two
// pixels thick.
void DrawCheckMark(Bitmap& target, int32_t x, int32_t y, Pixel colour) {
    // The first stroke steps down four columns, from row y + 4 to y + 7. The second starts at
    // column x + 3 and climbs seven columns, from row y + 7 to y + 1. The mark therefore spans
    // columns x to x + 9.
    for (int32_t i = 0; i <= 3; ++i)
        Fill(target, x + i, y + 4 + i, 1, 2, colour);
    for (int32_t i = 0; i <= 6; ++i)
        Fill(target, x + 3 + i, y + 7 - i, 1, 2, colour);
}

// A right-pointing triangle, 4 pixels wide and 7 high, its tip at (x + 3, centreY).
void DrawArrow(Bitmap& target, int32_t x, int32_t centreY, Pixel colour) {
    // Column i is 2 × (3 − i) + 1 pixels tall around centreY: 7, 5 and 3, then 1 at the tip.
    for (int32_t i = 0; i < 4; ++i)
        Fill(target, x + i, centreY - (3 - i), 1, 2 * (3 - i) + 1, colour);
}

} // namespace

// ---- MenuPanel ---------------------------------------------------------------------------------

MenuPanel::MenuPanel(PopupMenu& menu) : menu_(&menu) {
    style_.SetFace("Arial");
    style_.size = kTextSize;
    style_.alignment = TextAlign::kLeft;
    CachedFont* font = FontForStyle(style_);
    int32_t widest = 0;
    // Items are stacked down from the top frame. Each item records its top and bottom, so ItemRect
    // and ItemAt need no second pass.
    int32_t y = kFrame;
    for (size_t i = 0; i < menu.items.size(); ++i) {
        const PopupMenuItem& model = menu.items[i];
        Item item;
        item.flags = model.flags;
        item.submenu = model.submenu != nullptr;
        item.text = menu.DisplayText(i);
        item.top = y;
        y += (item.flags & menuflag::kSeparator) ? kSeparatorHeight : kItemHeight;
        item.bottom = y;
        if (font && !(item.flags & menuflag::kSeparator)) {
            ScreenRect extent{0, 0, 0, 0};
            // A null target with kMeasureOnly only widens `extent`. Separators and a missing font
            // add nothing, so the width falls back to kMinWidth.
            font->DrawText(nullptr, item.text.data(), static_cast<int>(item.text.size()), extent,
                           textformat::kMeasureOnly | textformat::kSingleLine);
            widest = std::max(widest, extent.Width());
        }
        items_.push_back(std::move(item));
    }
    width_ = std::max(kMinWidth, widest + kCheckColumn + kArrowColumn);
    height_ = y + kFrame;
}

ScreenRect MenuPanel::ItemRect(size_t index) const {
    if (index >= items_.size())
        return {};
    // The rect leaves out the frame on both sides. Points on the frame belong to no item, and
    // ItemAt returns -1 there.
    return {kFrame, items_[index].top, width_ - kFrame, items_[index].bottom};
}

int32_t MenuPanel::ItemAt(int32_t x, int32_t y) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (ItemRect(i).Contains(x, y))
            return static_cast<int32_t>(i);
    return -1;
}

bool MenuPanel::Choosable(size_t index) const {
    // A submenu item is never chosen, only opened. Separators, grayed items and disabled items are
    // never chosen either.
    constexpr int32_t kUnclickable = menuflag::kSeparator | menuflag::kGrayed | menuflag::kDisabled;
    return index < items_.size() && !items_[index].submenu &&
           (items_[index].flags & kUnclickable) == 0;
}

bool MenuPanel::OpensSubmenu(size_t index) const {
    // A grayed or disabled submenu item still opens; only the separator flag stops it.
    return index < items_.size() && items_[index].submenu &&
           (items_[index].flags & menuflag::kSeparator) == 0;
}

bool MenuPanel::Reachable(size_t index) const {
    // Keyboard stepping may land on grayed items too; only separators are skipped.
    return index < items_.size() && (items_[index].flags & menuflag::kSeparator) == 0;
}

void MenuPanel::Draw(Bitmap& target, int32_t highlighted) {
    if (target.Width() != width_ || target.Height() != height_)
        target.Resize(width_, height_);
    if (target.Empty())
        return;
    // Filling everything with the border colour, then all but the outer pixel with the background,
    // leaves a one-pixel border.
    Fill(target, 0, 0, width_, height_, kBorder);
    Fill(target, 1, 1, width_ - 2, height_ - 2, kBackground);
    CachedFont* font = FontForStyle(style_);
    const Pixel previousColour = font ? font->TextColour() : 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        const ScreenRect box = ItemRect(i);
        if (item.flags & menuflag::kSeparator) {
            Fill(target, kCheckColumn, (box.top + box.bottom) / 2, width_ - kCheckColumn - kFrame,
                 1, kSeparator);
            continue;
        }
        const bool lit = static_cast<int32_t>(i) == highlighted;
        if (lit)
            Fill(target, box.left, box.top, box.Width(), box.Height(), kHighlight);
        // Grayed text keeps its colour even on a highlighted row.
        const Pixel ink = (item.flags & menuflag::kGrayed) ? kGrayedText
                          : lit                            ? kHighlightText
                                                           : kText;
        if (item.flags & menuflag::kChecked)
            DrawCheckMark(target, box.left + 7, box.top + (box.Height() - 10) / 2, ink);
        if (item.submenu)
            DrawArrow(target, width_ - kFrame - 14, (box.top + box.bottom) / 2, ink);
        if (font) {
            font->SetTextColour(ink);
            // The text is centred in its row by the font's line height.
            const int32_t top = box.top + (box.Height() - font->LineHeight()) / 2;
            ScreenRect textRect{kCheckColumn, top, width_ - kArrowColumn, box.bottom};
            font->DrawText(&target, item.text.data(), static_cast<int>(item.text.size()), textRect,
                           textformat::kLeft | textformat::kSingleLine);
        }
    }
    // The font comes from FontForStyle and outlives this call, so its previous colour is put back.
    if (font)
        font->SetTextColour(previousColour);
}

ScreenRect PlacePanel(int32_t x, int32_t y, int32_t width, int32_t height, int32_t flipTop,
                      int32_t screenWidth, int32_t screenHeight) {
    // A panel that would run off the right edge is shifted left so its right edge meets the
    // screen's.
    if (x + width > screenWidth)
        x = screenWidth - width;
    // Example: anchor bottom 700, panel height 200, screen height 768, anchor top 680. 900
    // overflows, so the panel flips above the anchor to y 480. Only if that would go above 0 is it
    // pinned to the screen's bottom instead.
    if (y + height > screenHeight)
        y = flipTop - height >= 0 ? flipTop - height : screenHeight - height;
    // A panel larger than the screen keeps its top-left corner on screen.
    x = std::max(x, 0);
    y = std::max(y, 0);
    return {x, y, x + width, y + height};
}

// ---- MenuSession -------------------------------------------------------------------------------

MenuSession::MenuSession(Display* display, Window root, int32_t screenWidth, int32_t screenHeight,
                         PopupMenu& menu, const ScreenRect& anchor)
    : display_(display), root_(root), screenWidth_(screenWidth), screenHeight_(screenHeight),
      menu_(menu), anchor_(anchor) {}

MenuSession::~MenuSession() {
    // Grabs go first, then every submenu window, the top window and the GC. XFlush sends these
    // queued requests at once.
    if (pointerGrabbed_)
        XUngrabPointer(display_, CurrentTime);
    if (keyboardGrabbed_)
        XUngrabKeyboard(display_, CurrentTime);
    CloseLevelsAbove(0);
    if (!levels_.empty() && levels_[0].window)
        XDestroyWindow(display_, levels_[0].window);
    levels_.clear();
    if (gc_)
        XFreeGC(display_, gc_);
    XFlush(display_);
}

bool MenuSession::Open() {
    // The previous choice is cleared, so a session that ends by dismissal leaves none.
    menu_.ClearChoice();
    XWindowAttributes rootAttributes{};
    if (!XGetWindowAttributes(display_, root_, &rootAttributes))
        return false;
    // Windows are created on the root with CopyFromParent, so the root's visual and depth decide
    // how pixels are packed.
    layout_ = DescribeVisual(display_, rootAttributes.visual, rootAttributes.depth);
    // This panel only supplies the size for placement; OpenLevel builds its own.
    auto panel = std::make_unique<MenuPanel>(menu_);
    const ScreenRect rect = PlacePanel(anchor_.left, anchor_.bottom, panel->Width(),
                                       panel->Height(), anchor_.top, screenWidth_, screenHeight_);
    if (!OpenLevel(menu_, rect, -1))
        return false;
    // Clicks anywhere come to us (outside the menu they dismiss it), keys too.
    const unsigned int mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    // With owner_events True, events over any level's window go to that window, and other events
    // go to level 0's window. Open returns true even when both grabs fail.
    for (int attempt = 0; attempt < kGrabAttempts && !pointerGrabbed_; ++attempt) {
        pointerGrabbed_ = XGrabPointer(display_, levels_[0].window, True, mask, GrabModeAsync,
                                       GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
        if (!pointerGrabbed_)
            std::this_thread::sleep_for(kGrabRetryDelay);
    }
    keyboardGrabbed_ = XGrabKeyboard(display_, levels_[0].window, True, GrabModeAsync,
                                     GrabModeAsync, CurrentTime) == GrabSuccess;
    return true;
}

bool MenuSession::OpenLevel(PopupMenu& menu, const ScreenRect& rect, int32_t openedFrom) {
    Level level;
    level.panel = std::make_unique<MenuPanel>(menu);
    level.rect = rect;
    level.openedFrom = openedFrom;
    level.pixels = std::make_unique<MemBitmap>();
    XSetWindowAttributes attributes{};
    // override_redirect keeps window managers from framing or placing the menu. The background
    // pixel is the panel colour, packed for the visual.
    attributes.override_redirect = True;
    attributes.save_under = True;
    attributes.background_pixel = PackForVisual(kBackground, layout_);
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    level.window = XCreateWindow(
        display_, root_, rect.left, rect.top, static_cast<unsigned>(rect.Width()),
        static_cast<unsigned>(rect.Height()), 0, CopyFromParent, InputOutput, CopyFromParent,
        CWOverrideRedirect | CWSaveUnder | CWBackPixel | CWEventMask, &attributes);
    if (!level.window)
        return false;
    // Compositors and window managers that look: this is a pop-up menu.
    const Atom type = XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
    const Atom popup = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    XChangeProperty(display_, level.window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&popup), 1);
    // One GC, made from the first window, serves every level, since all levels share the root's
    // depth.
    if (!gc_)
        gc_ = XCreateGC(display_, level.window, 0, nullptr);
    XMapRaised(display_, level.window);
    levels_.push_back(std::move(level));
    // The level is painted at once; its first Expose repaints it again.
    Redraw(levels_.back());
    return true;
}

void MenuSession::CloseLevelsAbove(size_t keep) {
    // Levels 0 through keep remain, so CloseLevelsAbove(0) leaves only the top menu.
    while (levels_.size() > keep + 1) {
        XDestroyWindow(display_, levels_.back().window);
        levels_.pop_back();
    }
}

void MenuSession::Redraw(Level& level) {
    // Draw also sizes the bitmap to the panel, so PutArea can send the whole window.
    level.panel->Draw(*level.pixels, level.highlighted);
    if (gc_)
        PutArea(display_, level.window, gc_, layout_, *level.pixels,
                ScreenRect{0, 0, level.rect.Width(), level.rect.Height()});
}

bool MenuSession::Locate(int32_t rootX, int32_t rootY, size_t& level, int32_t& item) const {
    // The deepest level first: submenus overlap their parent's edge.
    for (size_t i = levels_.size(); i-- > 0;) {
        const ScreenRect& rect = levels_[i].rect;
        if (rect.Contains(rootX, rootY)) {
            level = i;
            // The item is looked up in panel coordinates; it is -1 on a level's frame.
            item = levels_[i].panel->ItemAt(rootX - rect.left, rootY - rect.top);
            return true;
        }
    }
    return false;
}

void MenuSession::SetHighlight(size_t level, int32_t item) {
    Level& shown = levels_[level];
    // A deeper level stays open only while the item it was opened from stays highlighted. Any
    // other item, or none (-1), closes every deeper level.
    const bool keepsChild = level + 1 < levels_.size() && levels_[level + 1].openedFrom == item;
    if (!keepsChild)
        CloseLevelsAbove(level);
    // The level is repainted only when the highlight changes, so repeated motion over one item
    // paints nothing.
    if (shown.highlighted != item) {
        levels_[level].highlighted = item;
        Redraw(levels_[level]);
    }
}

void MenuSession::OpenSubmenu(size_t level, int32_t item, bool highlightFirst) {
    SetHighlight(level, item);
    const MenuPanel& panel = *levels_[level].panel;
    if (item < 0 || !panel.OpensSubmenu(static_cast<size_t>(item)))
        return;
    // If the child level already exists, it was opened from this item, because SetHighlight closed
    // any other, so it is kept.
    if (level + 1 >= levels_.size()) {
        PopupMenu& submenu = *panel.Model().items[static_cast<size_t>(item)].submenu;
        MenuPanel sized(submenu);
        const ScreenRect parent = levels_[level].rect;
        const ScreenRect itemRect = panel.ItemRect(static_cast<size_t>(item));
        // The submenu overlaps the parent's right frame. If it would leave the screen, it opens on
        // the left side instead, overlapping the parent's left frame.
        int32_t x = parent.right - MenuPanel::kFrame;
        if (x + sized.Width() > screenWidth_)
            x = parent.left - sized.Width() + MenuPanel::kFrame;
        // Subtracting kFrame lines the submenu's first item up with the parent item, since items
        // start kFrame below a panel's top.
        const int32_t y = parent.top + itemRect.top - MenuPanel::kFrame;
        // Passing screenHeight_ as flipTop means a submenu never flips above its item; one that
        // overflows the bottom just moves up.
        const ScreenRect rect = PlacePanel(x, y, sized.Width(), sized.Height(), screenHeight_,
                                           screenWidth_, screenHeight_);
        if (!OpenLevel(submenu, rect, item))
            return;
    }
    // Opened from the keyboard, the new level drops any highlight, and StepHighlight(1) moves it
    // to its first non-separator item.
    if (highlightFirst) {
        levels_[level + 1].highlighted = -1;
        StepHighlight(1);
    }
}

void MenuSession::Choose(size_t level, int32_t item) {
    const MenuPanel& panel = *levels_[level].panel;
    if (item < 0 || !panel.Choosable(static_cast<size_t>(item)))
        return;
    PopupMenu& holder = panel.Model();
    // The index goes into the model of the level holding the item, which may be a submenu, and
    // result_ points to that model.
    holder.chosen = item;
    result_ = &holder;
    finished_ = true;
}

void MenuSession::HandleMotion(int32_t rootX, int32_t rootY) {
    size_t level = 0;
    int32_t item = -1;
    if (!Locate(rootX, rootY, level, item)) {
        // Off the menus: the innermost level lets go of its highlight, its parents keep theirs.
        Level& last = levels_.back();
        if (last.highlighted >= 0) {
            last.highlighted = -1;
            Redraw(last);
        }
        return;
    }
    // armed_ is set once the pointer has been over an item. Until then, button releases choose
    // nothing.
    if (item >= 0)
        armed_ = true;
    // Hovering a submenu item opens its level at once.
    if (item >= 0 && levels_[level].panel->OpensSubmenu(static_cast<size_t>(item)))
        OpenSubmenu(level, item, false);
    else
        SetHighlight(level, item);
}

void MenuSession::StepHighlight(int32_t direction) {
    Level& level = levels_.back();
    const auto count = static_cast<int32_t>(level.panel->ItemCount());
    if (count == 0)
        return;
    int32_t item = level.highlighted;
    for (int32_t step = 0; step < count; ++step) {
        // From -1, stepping starts at the first item going down or the last item going up.
        // Example: with 5 items, stepping down from 4 gives (4 + 1 + 5) % 5 = 0, and stepping up
        // from 0 gives 4. Separators are skipped, for at most count steps.
        item = item < 0 ? (direction > 0 ? 0 : count - 1) : (item + direction + count) % count;
        if (level.panel->Reachable(static_cast<size_t>(item)))
            break;
    }
    SetHighlight(levels_.size() - 1, item);
}

void MenuSession::HandleKey(XKeyEvent& event) {
    // Index 0 gives the unshifted symbol, so Shift does not change which key is seen.
    const KeySym symbol = XLookupKeysym(&event, 0);
    const size_t deepest = levels_.size() - 1;
    const int32_t highlighted = levels_.back().highlighted;
    switch (symbol) {
    case XK_Escape:
        // Escape closes only the deepest submenu. At the top level it ends the menu through
        // Dismiss.
        if (deepest > 0)
            CloseLevelsAbove(deepest - 1);
        else
            Dismiss();
        break;
    case XK_Left:
    case XK_KP_Left:
        // Left closes the deepest submenu but never the top menu.
        if (deepest > 0)
            CloseLevelsAbove(deepest - 1);
        break;
    case XK_Up:
    case XK_KP_Up:
        StepHighlight(-1);
        break;
    case XK_Down:
    case XK_KP_Down:
        StepHighlight(1);
        break;
    case XK_Right:
    case XK_KP_Right:
    case XK_Return:
    case XK_KP_Enter:
    case XK_space:
        // Right only opens submenus. Return, keypad Enter and space also choose a plain item, and
        // Choose ignores items that cannot be chosen.
        if (highlighted < 0)
            break;
        if (levels_.back().panel->OpensSubmenu(static_cast<size_t>(highlighted)))
            OpenSubmenu(deepest, highlighted, true);
        else if (symbol != XK_Right && symbol != XK_KP_Right)
            Choose(deepest, highlighted);
        break;
    default:
        break;
    }
}

bool MenuSession::HandleEvent(XEvent& event) {
    switch (event.type) {
    case Expose:
        for (Level& level : levels_) {
            if (level.window == event.xexpose.window) {
                // Only the last Expose of a series (count 0) repaints, and it sends the whole
                // level rather than the exposed rectangle.
                if (event.xexpose.count == 0)
                    Redraw(level);
                return true;
            }
        }
        // An Expose for a window that is not one of the levels is left to the caller.
        return false;
    case MotionNotify:
        // Root coordinates let one position be tested against every level's rect, whichever window
        // reported it.
        HandleMotion(event.xmotion.x_root, event.xmotion.y_root);
        return true;
    case ButtonPress: {
        if (event.xbutton.button > Button3)
            return true; // the wheel scrolls nothing here
        size_t level = 0;
        int32_t item = -1;
        if (!Locate(event.xbutton.x_root, event.xbutton.y_root, level, item)) {
            // A press outside every level ends the menu.
            Dismiss();
            return true;
        }
        armed_ = true;
        if (item >= 0 && levels_[level].panel->OpensSubmenu(static_cast<size_t>(item)))
            OpenSubmenu(level, item, false);
        else
            SetHighlight(level, item);
        return true;
    }
    case ButtonRelease: {
        size_t level = 0;
        int32_t item = -1;
        // Only buttons 1 to 3 choose, and only once armed_. A release off the menus, or on an item
        // that cannot be chosen, changes nothing.
        if (event.xbutton.button <= Button3 && armed_ &&
            Locate(event.xbutton.x_root, event.xbutton.y_root, level, item))
            Choose(level, item);
        return true;
    }
    case KeyPress:
        HandleKey(event.xkey);
        return true;
    case KeyRelease:
        return true;
    default:
        // Any other event type returns false, for the caller to handle.
        return false;
    }
}

} // namespace tarvo::platform::x11
