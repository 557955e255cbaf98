/*
 * Keeps the entry's text as UTF-32 with a caret and an anchor whose span is the selection.
 * HandleKey turns key symbols into edits or caret moves, or into results the window acts on
 * (commit, cancel, paste). Insert filters characters through entrytext::Accepts and the length
 * limit. Layout measures every character with the style's font and turns the caret into a
 * horizontal scroll. Draw, ClickAt and BoundaryX each run Layout first, so they always see the
 * current text and caret.
 */
#include "platform/linux/X11TextEntry.h"

#include "editor/EntryText.h"
#include "editor/draw/Blit.h"
#include "editor/draw/Font.h"
#include "editor/draw/FontCache.h"
#include "platform/linux/TextCodec.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace tarvo::platform::x11 {

namespace {
// The system's selection colours of the Windows entry this one stands in for.
constexpr Pixel kSelectionBackground = PackPixel(255, 0, 120, 215);
constexpr Pixel kSelectionText = PackPixel(255, 255, 255, 255);

// Rejects the C0 range, DEL and the C1 range, which includes tab and line breaks.
bool IsControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Measures one character by running the font's measure-only pass over its UTF-8 and taking the
// width of the resulting extent. Without a font every advance is 0, so all boundaries fall on the
// origin.
int32_t AdvanceOf(CachedFont* font, char32_t character) {
    if (!font)
        return 0;
    std::string utf8;
    AppendUtf8(utf8, character);
    ScreenRect extent{0, 0, 0, 0};
    font->DrawText(nullptr, utf8.data(), static_cast<int>(utf8.size()), extent,
                   textformat::kMeasureOnly | textformat::kSingleLine);
    return extent.Width();
}
} // namespace

// The box widens `rect` by one pixel to the right and bottom: {10,5,59,24} becomes {10,5,60,25}.
// The text may start longer than `limit`; only typing is limited.
X11TextEntry::X11TextEntry(Control* control, Parameter* parameter, const TextStyle& style,
                           const ScreenRect& rect, const std::string& text, int32_t limit)
    : control_(control), parameter_(parameter),
      style_(style), box_{rect.left, rect.top, rect.right + 1, rect.bottom + 1}, limit_(limit),
      text_(FromUtf8(text)) {
    // The whole text starts selected (anchor 0, caret at the end), so the first key typed replaces
    // it.
    SelectAll();
}

std::string X11TextEntry::Text() const { return ToUtf8(text_); }

void X11TextEntry::SelectAll() {
    anchor_ = 0;
    caret_ = text_.size();
}

// With nothing selected this erases nothing and only puts the anchor on the caret.
void X11TextEntry::EraseSelection() {
    const size_t first = SelectionStart();
    text_.erase(first, SelectionEnd() - first);
    caret_ = anchor_ = first;
}

// Clamping lets callers pass caret_ + 1 at the end. With `extend`, the anchor stays put and the
// selection grows or shrinks from it.
void X11TextEntry::MoveCaret(size_t to, bool extend) {
    caret_ = std::min(to, text_.size());
    if (!extend)
        anchor_ = caret_;
}

bool X11TextEntry::Insert(const std::u32string& characters) {
    std::u32string accepted;
    for (char32_t c : characters)
        if (!IsControlCharacter(c) && entrytext::Accepts(parameter_, c))
            accepted += c;
    // A key the entry refuses leaves the selection alone.
    if (accepted.empty())
        return false;
    // Recorded before erasing: a replaced selection counts as a change even when the limit leaves
    // no room for the new characters.
    const bool hadSelection = SelectionStart() != SelectionEnd();
    EraseSelection();
    // Example: limit 5, text "abc" with "b" selected. After erasing, "ac" leaves room 3, so typing
    // "xyz1" keeps "xyz". A text already at or past the limit gets room 0.
    if (limit_ > 0) {
        const size_t room = text_.size() < static_cast<size_t>(limit_)
                                ? static_cast<size_t>(limit_) - text_.size()
                                : 0;
        accepted.resize(std::min(accepted.size(), room));
    }
    text_.insert(caret_, accepted);
    MoveCaret(caret_ + accepted.size(), false);
    return hadSelection || !accepted.empty();
}

bool X11TextEntry::InsertUtf8(const std::string& text) { return Insert(FromUtf8(text)); }

X11TextEntry::KeyResult X11TextEntry::HandleKey(unsigned long keySymbol, unsigned int state,
                                                char32_t character) {
    const bool shift = (state & ShiftMask) != 0;
    const bool control = (state & ControlMask) != 0;
    // Taken before the switch, since Backspace, Delete and the arrows each treat a selection
    // differently from a bare caret.
    const bool hadSelection = SelectionStart() != SelectionEnd();
    switch (keySymbol) {
    case XK_Return:
    case XK_KP_Enter:
        return KeyResult::kCommit;
    case XK_Escape:
        return KeyResult::kCancel;
    case XK_BackSpace:
        if (hadSelection) {
            EraseSelection();
        } else if (caret_ > 0) {
            text_.erase(caret_ - 1, 1);
            MoveCaret(caret_ - 1, false);
        } else {
            return KeyResult::kIgnored;
        }
        return KeyResult::kChanged;
    case XK_Delete:
    case XK_KP_Delete:
        if (hadSelection)
            EraseSelection();
        else if (caret_ < text_.size())
            text_.erase(caret_, 1);
        else
            return KeyResult::kIgnored;
        return KeyResult::kChanged;
    case XK_Left:
    case XK_KP_Left:
        // Without Shift, Left collapses a selection to its start rather than moving one character.
        // These moves report kChanged even when the caret stays put.
        if (hadSelection && !shift)
            MoveCaret(SelectionStart(), false);
        else
            MoveCaret(caret_ > 0 ? caret_ - 1 : 0, shift);
        return KeyResult::kChanged;
    case XK_Right:
    case XK_KP_Right:
        if (hadSelection && !shift)
            MoveCaret(SelectionEnd(), false);
        else
            MoveCaret(caret_ + 1, shift);
        return KeyResult::kChanged;
    case XK_Home:
    case XK_KP_Home:
        MoveCaret(0, shift);
        return KeyResult::kChanged;
    case XK_End:
    case XK_KP_End:
        MoveCaret(text_.size(), shift);
        return KeyResult::kChanged;
    case XK_Insert:
    case XK_KP_Insert:
        // Shift+Insert pastes; plain Insert has no overwrite mode and is ignored.
        return shift ? KeyResult::kPaste : KeyResult::kIgnored;
    default:
        break;
    }
    // Any other Control combination is ignored, so Ctrl+letter never types a letter.
    if (control) {
        if (keySymbol == XK_a || keySymbol == XK_A) {
            SelectAll();
            return KeyResult::kChanged;
        }
        if (keySymbol == XK_v || keySymbol == XK_V)
            return KeyResult::kPaste;
        return KeyResult::kIgnored;
    }
    // Alt combinations and keys that type no character insert nothing.
    if ((state & Mod1Mask) != 0 || character == 0)
        return KeyResult::kIgnored;
    return Insert(std::u32string(1, character)) ? KeyResult::kChanged : KeyResult::kIgnored;
}

void X11TextEntry::Layout() {
    CachedFont* font = FontForStyle(style_);
    // Prefix sums of the advances: widths 7, 5, 7 give offsets 0, 7, 12, 19, one more than the
    // characters.
    std::vector<int32_t> offsets(text_.size() + 1, 0);
    for (size_t i = 0; i < text_.size(); ++i)
        offsets[i + 1] = offsets[i] + AdvanceOf(font, text_[i]);
    const int32_t width = offsets.back();
    const int32_t innerLeft = box_.left + kMargin;
    const int32_t innerWidth = std::max(0, box_.Width() - 2 * kMargin);

    int32_t origin = innerLeft;
    // Text that fits is never scrolled and follows the style's alignment.
    if (width <= innerWidth) {
        scroll_ = 0;
        if (style_.alignment == TextAlign::kCenter)
            origin = innerLeft + (innerWidth - width) / 2;
        else if (style_.alignment == TextAlign::kRight)
            origin = innerLeft + innerWidth - width;
    } else {
        // Wider than the box: scrolled just enough to keep the caret in sight.
        const int32_t caretOffset = offsets[caret_];
        // scroll_ is kept between layouts, so it changes only when the caret leaves view. Example:
        // innerWidth 40, width 100, caret offset 70, scroll 0 gives scroll 30, which puts the
        // caret at the inner right edge.
        if (caretOffset - scroll_ > innerWidth)
            scroll_ = caretOffset - innerWidth;
        if (caretOffset - scroll_ < 0)
            scroll_ = caretOffset;
        scroll_ = std::clamp(scroll_, 0, width - innerWidth);
        origin = innerLeft - scroll_;
    }
    boundaries_.resize(offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i)
        boundaries_[i] = origin + offsets[i];
    // Without a font the style's size stands in for the line height. Centring never puts the text
    // above the box top.
    const int32_t lineHeight = font ? font->LineHeight() : style_.size;
    textTop_ = box_.top + std::max(0, (box_.Height() - lineHeight) / 2);
}

int32_t X11TextEntry::BoundaryX(size_t index) {
    Layout();
    // Indexes past the end give the last boundary.
    return boundaries_[std::min(index, boundaries_.size() - 1)];
}

void X11TextEntry::ClickAt(int32_t x) {
    Layout();
    size_t nearest = 0;
    // Ties go to the earlier boundary because the comparison is strict.
    for (size_t i = 1; i < boundaries_.size(); ++i)
        if (std::abs(boundaries_[i] - x) < std::abs(boundaries_[nearest] - x))
            nearest = i;
    MoveCaret(nearest, false);
}

void X11TextEntry::Draw(Bitmap& target, const ScreenRect& clip) {
    // Only the part of the box inside both the clip and the bitmap is touched. When that is empty,
    // nothing is laid out or drawn.
    const ScreenRect area =
        Intersect(Intersect(box_, clip), ScreenRect{0, 0, target.Width(), target.Height()});
    if (area.Empty())
        return;
    Layout();
    const ArgbColor& background = style_.entryBackground;
    FillRectangle(&target, area.left, area.top, area.Width(), area.Height(),
                  PackPixel(255, background.red, background.green, background.blue), 1.0f,
                  kBlitCopy);
    // The background is filled even without a font; only the text, selection and caret need one.
    CachedFont* font = FontForStyle(style_);
    if (!font)
        return;
    const int32_t lineHeight = font->LineHeight();
    // Glyphs, selection and caret are clipped to the box minus its leftmost and rightmost pixel
    // columns.
    const ScreenRect textArea =
        Intersect(area, ScreenRect{box_.left + 1, box_.top, box_.right - 1, box_.bottom});
    const size_t first = SelectionStart();
    const size_t last = SelectionEnd();
    if (first != last) {
        const ScreenRect selected =
            Intersect(textArea, ScreenRect{boundaries_[first], textTop_, boundaries_[last],
                                           textTop_ + lineHeight});
        FillRectangle(&target, selected.left, selected.top, selected.Width(), selected.Height(),
                      kSelectionBackground, 1.0f, kBlitCopy);
    }
    const ArgbColor& ink = style_.entryText;
    const Pixel textColour = PackPixel(255, ink.red, ink.green, ink.blue);
    // The font is shared: its colour is ours only while we draw.
    const Pixel previousColour = font->SetTextColour(textColour);
    for (size_t i = 0; i < text_.size(); ++i) {
        // Selected glyphs use the selection ink. The font's colour is switched only when the
        // wanted colour differs from its current one.
        const Pixel wanted = i >= first && i < last ? kSelectionText : textColour;
        if (font->TextColour() != wanted)
            font->SetTextColour(wanted);
        font->DrawGlyph(&target, text_[i], boundaries_[i], textTop_, textArea);
    }
    font->SetTextColour(previousColour);
    // A one-pixel caret in the text colour is drawn only when nothing is selected.
    if (first == last) {
        const ScreenRect caret =
            Intersect(textArea, ScreenRect{boundaries_[caret_], textTop_, boundaries_[caret_] + 1,
                                           textTop_ + lineHeight});
        FillRectangle(&target, caret.left, caret.top, caret.Width(), caret.Height(), textColour,
                      1.0f, kBlitCopy);
    }
}

} // namespace tarvo::platform::x11
