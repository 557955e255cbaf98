/*
 * Builds and draws a message box inside the editor's bitmap, with text, a caption and buttons
 * chosen by style. The constructor wraps the text with the font's measurements, sizes the box and
 * centres it in the editor, and places the buttons; all geometry is fixed from then on. AnswerAt
 * and AnswerKey turn clicks and keys into answer codes, with 0 meaning no answer yet. AnswerKey
 * moves the focused button, and Draw outlines that button. Draw paints the whole box whenever it
 * touches the clip, and it restores the colours of the shared cached fonts afterwards.
 */
#include "platform/linux/X11MessageBox.h"

#include "editor/Dialogs.h"
#include "editor/draw/Blit.h"
#include "editor/draw/Font.h"
#include "editor/draw/FontCache.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>

namespace tarvo::platform::x11 {

namespace {

constexpr Pixel kFrame = PackPixel(255, 100, 100, 100);
constexpr Pixel kCaptionBar = PackPixel(255, 220, 220, 220);
constexpr Pixel kBody = PackPixel(255, 255, 255, 255);
constexpr Pixel kButtonPanel = PackPixel(255, 240, 240, 240);
constexpr Pixel kButtonFace = PackPixel(255, 225, 225, 225);
constexpr Pixel kButtonEdge = PackPixel(255, 173, 173, 173);
constexpr Pixel kFocusEdge = PackPixel(255, 0, 120, 215);
constexpr Pixel kInk = PackPixel(255, 0, 0, 0);

constexpr int32_t kTextSize = 15;
constexpr int32_t kCaptionHeight = 26;
constexpr int32_t kPadding = 16;
constexpr int32_t kButtonWidth = 84;
constexpr int32_t kButtonHeight = 26;
constexpr int32_t kButtonGap = 10;
// The panel adds 12 pixels above and below a button: 26 + 24 = 50.
constexpr int32_t kButtonPanelHeight = kButtonHeight + 2 * 12;
constexpr int32_t kMinBoxWidth = 260;
constexpr int32_t kMaxTextWidth = 560;

// Opacity 1.0 with kBlitCopy means the colour overwrites the target rather than blending.
void Fill(Bitmap& target, const ScreenRect& r, Pixel colour) {
    FillRectangle(&target, r.left, r.top, r.Width(), r.Height(), colour, 1.0f, kBlitCopy);
}

// The four bands lie inside r, so the outline never reaches past the rectangle that is filled.
void Outline(Bitmap& target, const ScreenRect& r, int32_t thickness, Pixel colour) {
    Fill(target, {r.left, r.top, r.right, r.top + thickness}, colour);
    Fill(target, {r.left, r.bottom - thickness, r.right, r.bottom}, colour);
    Fill(target, {r.left, r.top, r.left + thickness, r.bottom}, colour);
    Fill(target, {r.right - thickness, r.top, r.right, r.bottom}, colour);
}

int32_t MeasureWith(CachedFont* font, const std::string& text) {
    if (!font || text.empty())
        return 0;
    ScreenRect extent{0, 0, 0, 0};
    // With a null target and kMeasureOnly, nothing is drawn; the extent is filled in and its width
    // is the measured size.
    font->DrawText(nullptr, text.data(), static_cast<int>(text.size()), extent,
                   textformat::kMeasureOnly | textformat::kSingleLine);
    return extent.Width();
}

void DrawLine(Bitmap& target, CachedFont* font, const std::string& text, ScreenRect rect,
              int format) {
    if (!font || text.empty())
        return;
    // The ink is set on the cached font, which is shared; Draw saves and restores the font's
    // previous colour around these calls.
    font->SetTextColour(kInk);
    font->DrawText(&target, text.data(), static_cast<int>(text.size()), rect,
                   format | textformat::kSingleLine);
}

// Cuts `word` into pieces no wider than `maxWidth` (at least one character each).
void CutWord(const std::string& word, int32_t maxWidth,
             const std::function<int32_t(const std::string&)>& measure,
             std::vector<std::string>& lines) {
    std::string piece;
    for (size_t i = 0; i < word.size();) {
        size_t next = i + 1;
        // Continuation bytes (10xxxxxx) are taken along, so a multi-byte UTF-8 character is never
        // split between pieces.
        while (next < word.size() && (static_cast<unsigned char>(word[next]) & 0xC0) == 0x80)
            ++next;
        const std::string character = word.substr(i, next - i);
        // A piece is closed only when it already holds something. A single character wider than
        // maxWidth still becomes a piece of its own.
        if (!piece.empty() && measure(piece + character) > maxWidth) {
            lines.push_back(piece);
            piece.clear();
        }
        piece += character;
        i = next;
    }
    if (!piece.empty())
        lines.push_back(piece);
}

} // namespace

// Splits text into paragraphs at '\n', dropping a trailing '\r' from each, then fills lines
// greedily with words separated by blanks. Words too wide for any line are cut by character.
// Example with measure as length and maxWidth 10: "aa bb cc dd" gives "aa bb cc" (8), since adding
// " dd" would make 11, and then "dd".
std::vector<std::string> WrapText(const std::string& text, int32_t maxWidth,
                                  const std::function<int32_t(const std::string&)>& measure) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        std::string paragraph =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.pop_back();
        std::string line;
        size_t position = 0;
        bool any = false;
        // Using <= lets the last word, after the final blank, be handled. Setting position to size
        // + 1 ends the loop.
        while (position <= paragraph.size()) {
            const size_t blank = paragraph.find(' ', position);
            const std::string word = paragraph.substr(
                position, blank == std::string::npos ? std::string::npos : blank - position);
            position = blank == std::string::npos ? paragraph.size() + 1 : blank + 1;
            // Empty words between repeated blanks are skipped, so a run of blanks joins words with
            // a single space.
            if (word.empty() && blank != std::string::npos)
                continue;
            const std::string joined = line.empty() ? word : line + " " + word;
            if (measure(joined) <= maxWidth) {
                line = joined;
            } else {
                if (!line.empty())
                    lines.push_back(line);
                line.clear();
                if (measure(word) <= maxWidth) {
                    line = word;
                } else {
                    CutWord(word, maxWidth, measure, lines);
                    // The last cut piece stays as the open line, so following words can still join
                    // it.
                    line = lines.back();
                    lines.pop_back();
                }
            }
            any = true;
        }
        // An empty paragraph still yields an empty line, so blank lines in the text keep their
        // height.
        if (any || paragraph.empty())
            lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

std::vector<X11MessageBox::Button> ButtonsOfStyle(int style) {
    using namespace messagebox;
    // Only the button bits of the style count; any unknown value falls back to a single OK.
    switch (style & kButtonsMask) {
    case kOkCancel:
        return {{"OK", kAnswerOk, {}}, {"Cancel", kAnswerCancel, {}}};
    case kAbortRetryIgnore:
        return {{"Abort", kAnswerAbort, {}},
                {"Retry", kAnswerRetry, {}},
                {"Ignore", kAnswerIgnore, {}}};
    case kYesNoCancel:
        return {{"Yes", kAnswerYes, {}}, {"No", kAnswerNo, {}}, {"Cancel", kAnswerCancel, {}}};
    case kYesNo:
        return {{"Yes", kAnswerYes, {}}, {"No", kAnswerNo, {}}};
    case kRetryCancel:
        return {{"Retry", kAnswerRetry, {}}, {"Cancel", kAnswerCancel, {}}};
    default:
        return {{"OK", kAnswerOk, {}}};
    }
}

X11MessageBox::X11MessageBox(const std::string& text, const std::string& caption, int style,
                             int32_t editorWidth, int32_t editorHeight)
    : caption_(caption), buttons_(ButtonsOfStyle(style)) {
    textStyle_.SetFace("Arial");
    textStyle_.size = kTextSize;
    textStyle_.alignment = TextAlign::kLeft;
    captionStyle_ = textStyle_;
    captionStyle_.style = FontStyle::kBold;
    CachedFont* font = FontForStyle(textStyle_);
    CachedFont* captionFont = FontForStyle(captionStyle_);
    lineHeight_ = font ? font->LineHeight() : kTextSize;

    // The wrap width is the smaller of 560 and the editor width less 96, but never below 40. A
    // 400-pixel editor gives 304.
    const int32_t maxText = std::max(40, std::min(kMaxTextWidth, editorWidth - 6 * kPadding));
    lines_ = WrapText(text, maxText,
                      [font](const std::string& line) { return MeasureWith(font, line); });
    // The caption is inset 10 pixels each side while the body has 16, so its width plus 20 minus
    // 32 is what it needs from the content.
    int32_t contentWidth = MeasureWith(captionFont, caption_) + 2 * 10 - 2 * kPadding;
    for (const std::string& line : lines_)
        contentWidth = std::max(contentWidth, MeasureWith(font, line));
    const auto count = static_cast<int32_t>(buttons_.size());
    const int32_t buttonsWidth = count * kButtonWidth + (count - 1) * kButtonGap;
    contentWidth = std::max(contentWidth, buttonsWidth);

    // The width is at least 260 and no more than the editor width; an editor width below 1 counts
    // as 1.
    const int32_t width =
        std::min(std::max(kMinBoxWidth, contentWidth + 2 * kPadding), std::max(editorWidth, 1));
    // Example: three lines of 18 pixels give 26 + 32 + 54 + 50 = 162.
    const int32_t height = kCaptionHeight + 2 * kPadding +
                           static_cast<int32_t>(lines_.size()) * lineHeight_ + kButtonPanelHeight;
    const int32_t left = (editorWidth - width) / 2;
    // Only the top is clamped at 0: a box taller than the editor starts at its top edge and runs
    // off the bottom.
    const int32_t top = std::max(0, (editorHeight - height) / 2);
    box_ = {left, top, left + width, top + height};

    // The buttons are centred as a group, and vertically in the panel: (50 - 26) / 2 = 12 pixels
    // below its top.
    int32_t x = left + (width - buttonsWidth) / 2;
    const int32_t y = box_.bottom - kButtonPanelHeight + (kButtonPanelHeight - kButtonHeight) / 2;
    for (Button& button : buttons_) {
        button.rect = {x, y, x + kButtonWidth, y + kButtonHeight};
        x += kButtonWidth + kButtonGap;
    }
}

// A click outside every button answers 0, which leaves the box open.
int X11MessageBox::AnswerAt(int32_t x, int32_t y) const {
    for (const Button& button : buttons_)
        if (button.rect.Contains(x, y))
            return button.answer;
    return 0;
}

int X11MessageBox::CancelAnswer() const {
    using namespace messagebox;
    // Cancel is preferred over No. A one-button box answers its button; Abort/Retry/Ignore has
    // neither, so Escape answers 0 there.
    for (int wanted : {kAnswerCancel, kAnswerNo})
        for (const Button& button : buttons_)
            if (button.answer == wanted)
                return wanted;
    return buttons_.size() == 1 ? buttons_[0].answer : 0;
}

int X11MessageBox::AnswerKey(unsigned long keySymbol, unsigned int state) {
    const size_t count = buttons_.size();
    switch (keySymbol) {
    case XK_Return:
    case XK_KP_Enter:
    case XK_space:
        // Enter, keypad Enter and space answer whichever button has the focus.
        return buttons_[focused_].answer;
    case XK_Escape:
        return CancelAnswer();
    case XK_Tab:
    case XK_ISO_Left_Tab:
        // Tab wraps around the buttons. Adding count - 1 steps back without going below zero: with
        // 3 buttons, focus 0 goes to 2.
        focused_ = (state & ShiftMask) || keySymbol == XK_ISO_Left_Tab
                       ? (focused_ + count - 1) % count
                       : (focused_ + 1) % count;
        return 0;
    case XK_Left:
    case XK_KP_Left:
        // The arrow keys stop at the first and last button instead of wrapping.
        focused_ = focused_ > 0 ? focused_ - 1 : 0;
        return 0;
    case XK_Right:
    case XK_KP_Right:
        focused_ = std::min(focused_ + 1, count - 1);
        return 0;
    default:
        break;
    }
    // A button's first letter answers it ("y" for Yes), as in the system's boxes.
    if (keySymbol < 0x80 && std::isalpha(static_cast<int>(keySymbol))) {
        const int letter = std::tolower(static_cast<int>(keySymbol));
        for (const Button& button : buttons_)
            if (std::tolower(static_cast<unsigned char>(button.label[0])) == letter)
                return button.answer;
    }
    return 0;
}

void X11MessageBox::Draw(Bitmap& target, const ScreenRect& clip) {
    // The clip only decides whether to draw; once the box touches it, the whole box is painted.
    if (Intersect(box_, clip).Empty())
        return;
    CachedFont* font = FontForStyle(textStyle_);
    CachedFont* captionFont = FontForStyle(captionStyle_);
    // The fonts are cached and shared, so their text colours are saved here and restored at the
    // end.
    const Pixel previousText = font ? font->TextColour() : 0;
    const Pixel previousCaption = captionFont ? captionFont->TextColour() : 0;

    Fill(target, box_, kBody);
    const ScreenRect caption{box_.left, box_.top, box_.right, box_.top + kCaptionHeight};
    Fill(target, caption, kCaptionBar);
    Fill(target, {box_.left, box_.bottom - kButtonPanelHeight, box_.right, box_.bottom},
         kButtonPanel);
    Outline(target, box_, 1, kFrame);
    if (captionFont) {
        // The caption text is centred vertically in the 26-pixel bar, using the bold font's own
        // line height.
        const int32_t top = caption.top + (kCaptionHeight - captionFont->LineHeight()) / 2;
        DrawLine(target, captionFont, caption_,
                 {caption.left + 10, top, caption.right - 10, caption.bottom}, textformat::kLeft);
    }
    int32_t y = caption.bottom + kPadding;
    for (const std::string& line : lines_) {
        DrawLine(target, font, line,
                 {box_.left + kPadding, y, box_.right - kPadding, y + lineHeight_},
                 textformat::kLeft);
        y += lineHeight_;
    }
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const Button& button = buttons_[i];
        Fill(target, button.rect, kButtonFace);
        if (i == focused_)
            Outline(target, button.rect, 2, kFocusEdge);
        else
            Outline(target, button.rect, 1, kButtonEdge);
        // Labels are centred vertically with the body line height, since they are drawn in the
        // body font.
        const int32_t top = button.rect.top + (kButtonHeight - lineHeight_) / 2;
        DrawLine(target, font, button.label,
                 {button.rect.left, top, button.rect.right, button.rect.bottom},
                 textformat::kCenter);
    }
    // The saved colours are restored, so other users of these cached fonts keep the colour they
    // set.
    if (font)
        font->SetTextColour(previousText);
    if (captionFont)
        captionFont->SetTextColour(previousCaption);
}

} // namespace tarvo::platform::x11
