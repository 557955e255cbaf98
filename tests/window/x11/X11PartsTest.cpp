// The parts of the X11 editor that need no server: input translation, the entry's editing, menu
// and message box layout, pixel packing, the dialog tools' command lines and answers, helper
// processes. The error trap needs a server and skips without one.

// GoogleTest before Xlib: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "core/Parameter.h"
#include "editor/Dialogs.h"
#include "editor/draw/Bitmap.h"
#include "platform/linux/ChildProcess.h"
#include "platform/linux/DesktopDialogs.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11Input.h"
#include "platform/linux/X11MessageBox.h"
#include "platform/linux/X11Pixels.h"
#include "platform/linux/X11PopupMenu.h"
#include "platform/linux/X11TextEntry.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <cstdlib>

namespace {

using namespace tarvo;
using namespace tarvo::platform::x11;

// ---- input --------------------------------------------------------------------------------------

TEST(X11Input, KeySymbolsMapToTheEditorsKeyCodes) {
    // Each symbol is paired with the editor key code it should give, or with none. Space and the
    // four arrows take 0 to 4, digits take 5 to 14 and letters take 15 to 40, with upper and lower
    // case alike. For example, XK_9 gives 5 + 9 = 14 and XK_z gives 15 + 25 = 40. Return, function
    // keys, keypad digits and signs have no editor key.
    const struct {
        unsigned long symbol;
        std::optional<int32_t> key;
    } cases[] = {
        {XK_space, 0}, {XK_Up, 1},      {XK_Down, 2}, {XK_Left, 3},  {XK_Right, 4},
        {XK_0, 5},     {XK_9, 14},      {XK_a, 15},   {XK_A, 15},    {XK_z, 40},
        {XK_Z, 40},    {XK_Return, {}}, {XK_F1, {}},  {XK_KP_1, {}}, {XK_exclam, {}},
    };
    // The symbol is printed in hex when a row fails, so the failing row can be found in the table.
    for (const auto& c : cases)
        EXPECT_EQ(EditorKeyOf(c.symbol), c.key) << std::hex << c.symbol;
}

// Keypad digits and signs type the character they show. Keysyms from 0x01000000 up hold a Unicode
// code point in their low bits, by the X11 convention, so 0x010020AC types U+20AC. 0x0100D800
// names a surrogate, which is no character, so it types nothing. Editing keys and modifier keys
// type nothing.
TEST(X11Input, KeySymbolsTypeTheirCharacters) {
    const struct {
        unsigned long symbol;
        std::optional<char32_t> character;
    } cases[] = {
        {XK_a, U'a'},     {XK_A, U'A'},          {XK_space, U' '},       {XK_eacute, U'\u00E9'},
        {XK_KP_7, U'7'},  {XK_KP_Decimal, U'.'}, {XK_KP_Subtract, U'-'}, {0x010020AC, U'\u20AC'},
        {0x0100D800, {}}, {XK_Return, {}},       {XK_BackSpace, {}},     {XK_Shift_L, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharacterOf(c.symbol), c.character) << std::hex << c.symbol;
}

TEST(X11Input, ButtonEventsReportTheirOwnButtonAsTheEditorExpects) {
    // A press reports its button held; its release no longer does; other state passes through.
    MouseModifiers m = ModifiersOfButtonEvent(ShiftMask, Button1, true);
    EXPECT_TRUE(m.left && m.shift && !m.right && !m.control && !m.alt);
    // A release of Button1 reports left as no longer held, even though Button1Mask is still in the
    // state. The X server's state field gives the buttons as they were just before the event.
    m = ModifiersOfButtonEvent(Button1Mask | ControlMask | Mod1Mask, Button1, false);
    EXPECT_TRUE(!m.left && m.control && m.alt);
    // Button3 is pressed while Button1 is down, so left stays held and right is added.
    m = ModifiersOfButtonEvent(Button1Mask, Button3, true);
    EXPECT_TRUE(m.left && m.right);
    // The middle button sets neither left nor right.
    m = ModifiersOfButtonEvent(0, Button2, true);
    EXPECT_TRUE(!m.left && !m.right);
    // Button4 is one step of +1 and Button5 one step of -1. Every other button gives 0, button 6
    // included.
    EXPECT_EQ(WheelStepsOf(Button4), 1);
    EXPECT_EQ(WheelStepsOf(Button5), -1);
    EXPECT_EQ(WheelStepsOf(Button1), 0);
    EXPECT_EQ(WheelStepsOf(6), 0);
}

TEST(X11Input, ASecondPressSoonAndNearIsADoubleClickAndTheThirdStartsAfresh) {
    DoubleClickDetector detector;
    // Times are in milliseconds. The second press comes 400 ms after the first and 2 px away on
    // each axis, so it counts as a double click. Together with the rejection at 401 ms below, this
    // pins the time limit at 400 ms.
    EXPECT_FALSE(detector.IsDoubleClick(1000, 10, 10));
    EXPECT_TRUE(detector.IsDoubleClick(1400, 12, 8));
    // Once a double click is found, the next press starts a new pair. The fourth press, 100 ms
    // after the third, then completes that pair.
    EXPECT_FALSE(detector.IsDoubleClick(1500, 12, 8)) << "a third press";
    EXPECT_TRUE(detector.IsDoubleClick(1600, 12, 8));
    EXPECT_FALSE(detector.IsDoubleClick(3000, 0, 0));
    // 3401 comes 401 ms after the press at 3000, one millisecond past the limit. That press then
    // becomes the first of a new pair.
    EXPECT_FALSE(detector.IsDoubleClick(3401, 0, 0)) << "too late";
    // This press is 99 ms after 3401 but 3 px away on x. Earlier, 2 px was still near enough.
    EXPECT_FALSE(detector.IsDoubleClick(3500, 3, 0)) << "too far";
    // The server's clock wraps after 49 days.
    EXPECT_FALSE(detector.IsDoubleClick(0xFFFFFF00ul, 5, 5));
    // From 0xFFFFFF00 to 0x10 is 0x110 ms, which is 272 ms, across the wrap of the 32-bit clock.
    // The detector must take the difference modulo 2^32 to see these two presses as close.
    EXPECT_TRUE(detector.IsDoubleClick(0x00000010ul, 5, 5));
    detector.IsDoubleClick(100, 1, 1);
    // Reset forgets the press at 100, so a press 50 ms later at the same point starts a new pair.
    detector.Reset();
    EXPECT_FALSE(detector.IsDoubleClick(150, 1, 1));
}

// ---- text entry ---------------------------------------------------------------------------------

Parameter MakeParameter(ParamType type) {
    // Only the type is set. The entry tests use it to choose integer or continuous filtering.
    Parameter p;
    p.type = type;
    return p;
}

TEST(X11TextEntry, TypingReplacesTheSelectedTextUpToTheLimit) {
    // The entry opens with all of "Old Name" selected, 0 to 8, and a limit of 6 characters given
    // by the last argument.
    X11TextEntry entry(nullptr, nullptr, TextStyle{}, {10, 10, 200, 26}, "Old Name", 6);
    EXPECT_EQ(entry.SelectionStart(), 0u);
    EXPECT_EQ(entry.SelectionEnd(), 8u);
    // "N\xC3\xA9w" is N, é in two UTF-8 bytes, and w. That is three characters in four bytes, and
    // they replace the selection.
    EXPECT_TRUE(entry.InsertUtf8("N\xC3\xA9w"));
    EXPECT_EQ(entry.Text(), "N\xC3\xA9w");
    // The text already has 3 characters, so only 3 more fit the limit of 6. "abc" is kept, "def"
    // is dropped, and the call still reports true.
    EXPECT_TRUE(entry.InsertUtf8("abcdef"));
    EXPECT_EQ(entry.Text(), "N\xC3\xA9wabc") << "six characters, not bytes";
    // Tab, newline and DEL are each refused, so the call returns false and the text is unchanged.
    EXPECT_FALSE(entry.InsertUtf8("\t\n\x7F")) << "control characters are not typed";
    // The rectangle {10, 10, 200, 26} becomes the box {10, 10, 201, 27}. The right and bottom
    // values passed in are pixels that belong to the box.
    EXPECT_EQ(entry.Box(), (ScreenRect{10, 10, 201, 27})) << "edges included";
}

TEST(X11TextEntry, KeysEditMoveSelectAndFinish) {
    // The limit is 0 here, and the x typed below is still accepted.
    X11TextEntry entry(nullptr, nullptr, TextStyle{}, {0, 0, 300, 16}, "abcd", 0);
    using R = X11TextEntry::KeyResult;
    // The entry opens with everything selected. Left collapses the selection to its start instead
    // of moving one place left.
    EXPECT_EQ(entry.HandleKey(XK_Left, 0, 0), R::kChanged);
    EXPECT_EQ(entry.Caret(), 0u) << "Left ends a selection at its start";
    EXPECT_EQ(entry.HandleKey(XK_End, 0, 0), R::kChanged);
    // End then BackSpace removes the last character: "abcd" becomes "abc".
    EXPECT_EQ(entry.HandleKey(XK_BackSpace, 0, 0), R::kChanged);
    EXPECT_EQ(entry.Text(), "abc");
    // Shift+Left from caret 3 selects "c", from 2 to 3, so the x typed next replaces it.
    EXPECT_EQ(entry.HandleKey(XK_Left, ShiftMask, 0), R::kChanged);
    EXPECT_EQ(entry.HandleKey(XK_x, 0, U'x'), R::kChanged);
    EXPECT_EQ(entry.Text(), "abx");
    EXPECT_EQ(entry.HandleKey(XK_Home, 0, 0), R::kChanged);
    // Home then Delete removes the first character: "abx" becomes "bx".
    EXPECT_EQ(entry.HandleKey(XK_Delete, 0, 0), R::kChanged);
    EXPECT_EQ(entry.Text(), "bx");
    // At caret 0 BackSpace has nothing to remove, so the result is kIgnored rather than kChanged.
    EXPECT_EQ(entry.HandleKey(XK_BackSpace, 0, 0), R::kIgnored);
    EXPECT_EQ(entry.HandleKey(XK_a, ControlMask, U'a'), R::kChanged);
    EXPECT_EQ(entry.SelectionEnd() - entry.SelectionStart(), 2u);
    // Control+V and Shift+Insert are both reported as kPaste instead of changing the text.
    EXPECT_EQ(entry.HandleKey(XK_v, ControlMask, U'v'), R::kPaste);
    EXPECT_EQ(entry.HandleKey(XK_Insert, ShiftMask, 0), R::kPaste);
    // Control with a letter that has no binding is ignored and does not type the letter.
    EXPECT_EQ(entry.HandleKey(XK_q, ControlMask, U'q'), R::kIgnored);
    // Return and keypad Enter commit, and Escape cancels. None of them alters the text, which
    // stays "bx".
    EXPECT_EQ(entry.HandleKey(XK_Return, 0, 0), R::kCommit);
    EXPECT_EQ(entry.HandleKey(XK_KP_Enter, 0, 0), R::kCommit);
    EXPECT_EQ(entry.HandleKey(XK_Escape, 0, 0), R::kCancel);
    EXPECT_EQ(entry.Text(), "bx");
}

TEST(X11TextEntry, AParameterEntryTakesOnlyWhatItsNumberCanHold) {
    Parameter integer = MakeParameter(kParamInteger);
    Parameter continuous = MakeParameter(kParamContinuous);
    X11TextEntry whole(nullptr, &integer, TextStyle{}, {0, 0, 100, 16}, "12", 7);
    X11TextEntry fraction(nullptr, &continuous, TextStyle{}, {0, 0, 100, 16}, "0.5", 7);
    // The U"" array includes its terminating zero, so the check inside skips that zero. Each
    // character is passed as its own key symbol, since Latin-1 keysyms equal their characters.
    for (X11TextEntry* entry : {&whole, &fraction})
        for (char32_t c : U"-1x.5+ e")
            if (c != 0)
                entry->HandleKey(c, 0, c);
    // The first accepted key replaces the preselected "12". The integer entry keeps '-', '1', '5'
    // and '+' and refuses 'x', '.', ' ' and 'e'. The continuous entry also takes '.', but it
    // refuses 'e' as well.
    EXPECT_EQ(whole.Text(), "-15+");
    EXPECT_EQ(fraction.Text(), "-1.5+");
    // A refused key leaves the selection as it was.
    whole.HandleKey(XK_a, ControlMask, U'a');
    // Control+A selected 0 to 4 of "-15+". y is refused, and the selection end is still 4.
    EXPECT_EQ(whole.HandleKey(XK_y, 0, U'y'), X11TextEntry::KeyResult::kIgnored);
    EXPECT_EQ(whole.SelectionEnd(), 4u);
}

TEST(X11TextEntry, DrawsItsBoxTextSelectionAndCaret) {
    TextStyle style;
    style.SetFace("Arial");
    style.size = 15;
    style.alignment = TextAlign::kLeft;
    X11TextEntry entry(nullptr, nullptr, style, {10, 10, 150, 26}, "Name", 0);
    MemBitmap target(200, 40);
    entry.Draw(target, {0, 0, 200, 40});
    // The alpha byte is masked off, so only the colour is compared.
    const auto at = [&](int x, int y) { return target.Row(y)[x] & 0xFFFFFF; };
    EXPECT_EQ(at(11, 11), 0xFFFFFFu) << "entry background";
    // This pixel is one left of the box and must stay black.
    EXPECT_EQ(at(9, 11), 0x000000u) << "nothing outside the box";
    // The selected text lies on the selection colour.
    const int middle = (entry.BoundaryX(0) + entry.BoundaryX(4)) / 2;
    bool selectionShown = false;
    for (int y = 10; y < 27; ++y)
        selectionShown = selectionShown || at(middle, y) == 0x0078D7u;
    EXPECT_TRUE(selectionShown);

    // Without a selection: a caret where the click put it, the nearest boundary.
    entry.ClickAt(entry.BoundaryX(2) + 1);
    EXPECT_EQ(entry.Caret(), 2u);
    target.Resize(200, 40);
    entry.Draw(target, {0, 0, 200, 40});
    // The caret is a vertical black line at boundary 2. At least 10 of the 17 box rows, 10 to 26,
    // must show it.
    int caretPixels = 0;
    for (int y = 10; y < 27; ++y)
        caretPixels += at(entry.BoundaryX(2), y) == 0x000000u;
    EXPECT_GE(caretPixels, 10);
}

// ---- menus --------------------------------------------------------------------------------------

TEST(X11PopupMenu, PanelsLayItemsOutAndTellWhatCanBeChosen) {
    PopupMenu menu;
    menu.prefixMode = 2;
    menu.AddItem("Plain");
    menu.AddSeparator();
    menu.AddItem("Grey", menuflag::kGrayed);
    menu.AddItem("Off", menuflag::kDisabled);
    menu.AddItem("Ticked", menuflag::kChecked);
    menu.AddSubmenu("More").AddItem("Inside");
    const MenuPanel panel(menu);
    // The separator counts as one of the six items.
    ASSERT_EQ(panel.ItemCount(), 6u);
    EXPECT_EQ(panel.ItemRect(0).top, MenuPanel::kFrame);
    EXPECT_EQ(panel.ItemRect(1).Height(), MenuPanel::kSeparatorHeight);
    // Item 2 starts below the frame, one full item and the separator, so a separator row takes its
    // own smaller height.
    EXPECT_EQ(panel.ItemRect(2).top,
              MenuPanel::kFrame + MenuPanel::kItemHeight + MenuPanel::kSeparatorHeight);
    // The panel's height is the last item's bottom plus the frame below it.
    EXPECT_EQ(panel.Height(), panel.ItemRect(5).bottom + MenuPanel::kFrame);
    EXPECT_GE(panel.Width(), MenuPanel::kMinWidth);
    // y = 1 lies inside the top frame, so no item is hit.
    EXPECT_EQ(panel.ItemAt(20, 1), -1) << "the frame";
    EXPECT_EQ(panel.ItemAt(20, panel.ItemRect(4).top + 2), 4);
    // Only enabled items without a submenu can be chosen: Plain and Ticked. Grey and disabled
    // items are treated alike. The submenu item opens a submenu instead, and every item except the
    // separator is reachable.
    const bool choosable[] = {true, false, false, false, true, false};
    const bool submenu[] = {false, false, false, false, false, true};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(panel.Choosable(i), choosable[i]) << i;
        EXPECT_EQ(panel.OpensSubmenu(i), submenu[i]) << i;
        EXPECT_EQ(panel.Reachable(i), i != 1) << i;
    }
}

TEST(X11PopupMenu, PanelsDrawHighlightCheckMarkAndGreyText) {
    PopupMenu menu;
    menu.AddItem("First", menuflag::kChecked);
    menu.AddItem("Second", menuflag::kGrayed);
    MenuPanel panel(menu);
    MemBitmap pixels;
    // Item 0 is drawn highlighted: over half of its rectangle must be the highlight colour.
    panel.Draw(pixels, 0);
    ASSERT_EQ(pixels.Width(), panel.Width());
    const ScreenRect first = panel.ItemRect(0);
    size_t highlight = 0;
    size_t white = 0;
    for (int y = first.top; y < first.bottom; ++y)
        for (int x = first.left; x < first.right; ++x) {
            highlight += (pixels.Row(y)[x] & 0xFFFFFF) == 0x0078D7;
            white += (pixels.Row(y)[x] & 0xFFFFFF) == 0xFFFFFF;
        }
    EXPECT_GT(highlight, size_t(first.Width() * first.Height() / 2));
    EXPECT_GT(white, 20u) << "white check mark and text on the highlight";
    // The grey item's text is grey, nothing of it black.
    const ScreenRect second = panel.ItemRect(1);
    size_t grey = 0;
    size_t black = 0;
    for (int y = second.top; y < second.bottom; ++y)
        for (int x = second.left; x < second.right; ++x) {
            // The grey item's text uses 0x6D6D6D, and no black pixel may appear inside its
            // rectangle.
            grey += (pixels.Row(y)[x] & 0xFFFFFF) == 0x6D6D6D;
            black += (pixels.Row(y)[x] & 0xFFFFFF) == 0x000000;
        }
    EXPECT_GT(grey, 5u);
    EXPECT_EQ(black, 0u);
}

TEST(X11PopupMenu, PanelsStayOnTheScreen) {
    // The screen is 1280x1024. At x 1200 the 200-wide panel would end at 1400, so it moves left to
    // 1280 - 200 = 1080. At y 900 it would end at 1200, so it flips to end at flipTop 880 and
    // starts at 580. With flipTop 100 there is no room above, so it is pinned to the bottom: 1024
    // - 300 = 724. A panel taller than the screen starts at 0 and keeps its height.
    const struct {
        int x, y, width, height, flipTop;
        ScreenRect placed;
    } cases[] = {
        {100, 100, 200, 300, 90, {100, 100, 300, 400}},
        {1200, 100, 200, 300, 90, {1080, 100, 1280, 400}}, // moved left
        {100, 900, 200, 300, 880, {100, 580, 300, 880}},   // above its anchor
        {100, 900, 200, 300, 100, {100, 724, 300, 1024}},  // no room above either
        {-20, -20, 200, 2000, 0, {0, 0, 200, 2000}},       // taller than the screen
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlacePanel(c.x, c.y, c.width, c.height, c.flipTop, 1280, 1024), c.placed)
            << c.x << "," << c.y;
}

// ---- message box --------------------------------------------------------------------------------

TEST(X11MessageBox, StylesGiveTheirButtonsAndKeysAnswer) {
    using namespace messagebox;
    const struct {
        int style;
        std::vector<int> answers;
        // Abort/Retry/Ignore has no Cancel button, so Escape gives no answer (0).
        int escape;
    } cases[] = {
        {kOk | kIconError, {kAnswerOk}, kAnswerOk},
        {kOkCancel, {kAnswerOk, kAnswerCancel}, kAnswerCancel},
        {kYesNo, {kAnswerYes, kAnswerNo}, kAnswerNo},
        {kYesNoCancel, {kAnswerYes, kAnswerNo, kAnswerCancel}, kAnswerCancel},
        {kRetryCancel, {kAnswerRetry, kAnswerCancel}, kAnswerCancel},
        {kAbortRetryIgnore, {kAnswerAbort, kAnswerRetry, kAnswerIgnore}, 0},
    };
    for (const auto& c : cases) {
        // The last two arguments are the editor's size, which the box must fit inside, as the
        // long-text test below checks.
        X11MessageBox box("Text", "Caption", c.style, 1096, 586);
        std::vector<int> answers;
        for (const auto& button : box.Buttons()) {
            answers.push_back(button.answer);
            const ScreenRect& r = button.rect;
            // A click at the centre of each button gives that button's answer, and each button
            // lies wholly inside the box.
            EXPECT_EQ(box.AnswerAt((r.left + r.right) / 2, (r.top + r.bottom) / 2), button.answer);
            EXPECT_TRUE(Intersect(r, box.Box()) == r);
        }
        EXPECT_EQ(answers, c.answers) << c.style;
        EXPECT_EQ(box.AnswerKey(XK_Escape, 0), c.escape) << c.style;
        // Return gives the first button's answer.
        EXPECT_EQ(box.AnswerKey(XK_Return, 0), c.answers[0]) << c.style;
    }
    X11MessageBox question("Sure?", "Ask", kYesNo, 1096, 586);
    // Tab gives no answer; it moves the focus to No, which Return then chooses.
    EXPECT_EQ(question.AnswerKey(XK_Tab, 0), 0);
    EXPECT_EQ(question.AnswerKey(XK_Return, 0), kAnswerNo) << "Tab moved the focus";
    // y answers Yes at once, wherever the focus is.
    EXPECT_EQ(question.AnswerKey(XK_y, 0), kAnswerYes);
    // A click in the box's corner, away from every button, gives 0.
    EXPECT_EQ(question.AnswerAt(question.Box().left + 1, question.Box().top + 1), 0);
}

TEST(X11MessageBox, TextWrapsAtItsLineBreaksAndBetweenWords) {
    // Each byte is 10 px wide, so 80 px holds 8 characters. "one two" is 7 characters, and "
    // three" would bring the line to 13.
    const auto width = [](const std::string& s) { return static_cast<int32_t>(s.size()) * 10; };
    EXPECT_EQ(WrapText("one two three", 80, width), (std::vector<std::string>{"one two", "three"}));
    // The two "\n" make an empty line, and "\r\n" counts as a single break.
    EXPECT_EQ(WrapText("a\n\nb\r\nc", 80, width), (std::vector<std::string>{"a", "", "b", "c"}));
    // The 22 characters have no blank, so the text is cut at the width: 8, 8 and 6 characters.
    // Joining the pieces gives the text back with nothing lost.
    const std::vector<std::string> cut = WrapText("/a/very/long/path/name", 80, width);
    ASSERT_EQ(cut.size(), 3u);
    for (const std::string& line : cut)
        EXPECT_LE(width(line), 80);
    EXPECT_EQ(cut[0] + cut[1] + cut[2], "/a/very/long/path/name");
    // A long box stays inside the editor.
    X11MessageBox box(std::string(2000, 'x'), "Caption", messagebox::kOk, 1096, 586);
    EXPECT_GE(box.Box().left, 0);
    EXPECT_LE(box.Box().right, 1096);
}

// ---- pixels -------------------------------------------------------------------------------------

TEST(X11Pixels, OurWordsGoAsTheyAreOnlyToTheUsualVisual) {
    // Only depth 24 at 32 bits per pixel with red, green and blue masks FF0000, FF00 and FF is
    // direct. That is the 0xAARRGGBB layout of the editor's pixels. Depth 32, swapped masks and 16
    // bits are not direct.
    EXPECT_TRUE(DescribeVisual(TrueColor, 24, 32, 0xFF0000, 0xFF00, 0xFF).direct);
    EXPECT_FALSE(DescribeVisual(TrueColor, 32, 32, 0xFF0000, 0xFF00, 0xFF).direct);
    EXPECT_FALSE(DescribeVisual(TrueColor, 24, 32, 0xFF, 0xFF00, 0xFF0000).direct);
    EXPECT_FALSE(DescribeVisual(TrueColor, 16, 16, 0xF800, 0x7E0, 0x1F).direct);
    EXPECT_FALSE(DescribeVisual(PseudoColor, 8, 8, 0, 0, 0).trueColor);

    // Orange is red 255, green 128, blue 0 with alpha 0. At depth 32 the top byte is packed as FF,
    // so the pixel stays opaque. In 5-6-5, 255 >> 3 = 31 and 128 >> 2 = 32, giving 0xF800 | 0x400
    // = 0xFC00. In 10-bit channels 255 widens to 0x3FF and 128 to 0x202.
    const Pixel orange = PackPixel(0, 255, 128, 0); // alpha 0 must not make it transparent
    const struct {
        VisualLayout layout;
        unsigned long packed;
    } cases[] = {
        {DescribeVisual(TrueColor, 24, 32, 0xFF0000, 0xFF00, 0xFF), 0xFF8000},
        {DescribeVisual(TrueColor, 32, 32, 0xFF0000, 0xFF00, 0xFF), 0xFFFF8000},
        {DescribeVisual(TrueColor, 24, 32, 0xFF, 0xFF00, 0xFF0000), 0x0080FF},
        {DescribeVisual(TrueColor, 16, 16, 0xF800, 0x7E0, 0x1F), 0xFC00},
        {DescribeVisual(TrueColor, 30, 32, 0x3FF00000, 0xFFC00, 0x3FF), 0x3FF80800},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PackForVisual(orange, c.layout), c.packed) << c.layout.depth;
}

// ---- dialog tools -------------------------------------------------------------------------------

TEST(DesktopDialogs, MessageCommandLinesCarryTextButtonsAndOwner) {
    using namespace messagebox;
    // The error icon selects --error. The backslash is doubled in --text. Owner 42 is not passed
    // to zenity.
    EXPECT_EQ(
        MessageArguments(DialogTool::kZenity, "Path C:\\x", "Cap", kOk | kIconError, 42),
        (std::vector<std::string>{"--error", "--title=Cap", "--text=Path C:\\\\x", "--no-markup"}));
    // Yes/No/Cancel becomes a zenity question with its buttons relabelled and Cancel as an extra
    // button.
    EXPECT_EQ(MessageArguments(DialogTool::kZenity, "Sure?", "Cap", kYesNoCancel, 0),
              (std::vector<std::string>{"--question", "--ok-label=Yes", "--cancel-label=No",
                                        "--extra-button=Cancel", "--title=Cap", "--text=Sure?",
                                        "--no-markup"}));
    // kdialog receives the owner through --attach and shows a warning as --sorry. Owner 0 below
    // gives no --attach.
    EXPECT_EQ(MessageArguments(DialogTool::kKdialog, "Hi", "Cap", kOk | kIconWarning, 42),
              (std::vector<std::string>{"--attach", "42", "--title", "Cap", "--sorry", "Hi"}));
    EXPECT_EQ(MessageArguments(DialogTool::kKdialog, "Sure?", "Cap", kYesNo, 0),
              (std::vector<std::string>{"--title", "Cap", "--yesno", "Sure?", "--yes-label", "Yes",
                                        "--no-label", "No"}));
}

TEST(DesktopDialogs, ExitStatusAndOutputGiveTheAnswer) {
    using namespace messagebox;
    const auto z = DialogTool::kZenity;
    const auto k = DialogTool::kKdialog;
    // A missing status means no exit status was obtained. It still answers Ok for kOk and No for
    // kYesNo. For zenity's Yes/No/Cancel, status 1 is Cancel only when the output names the extra
    // button, and No otherwise. For kdialog, status 0 on Retry/Cancel gives Retry and status 2 on
    // Abort/Retry/Ignore gives Abort.
    const struct {
        DialogTool tool;
        int style;
        std::optional<int> status;
        const char* output;
        int answer;
    } cases[] = {
        {z, kOk, 0, "", kAnswerOk},
        {z, kOk, std::nullopt, "", kAnswerOk},
        {z, kYesNo, 0, "", kAnswerYes},
        {z, kYesNo, 1, "", kAnswerNo},
        {z, kYesNo, std::nullopt, "", kAnswerNo},
        {z, kYesNoCancel, 1, "Cancel\n", kAnswerCancel},
        {z, kYesNoCancel, 1, "", kAnswerNo},
        {z, kYesNoCancel, 5, "", kAnswerCancel},
        {z, kOkCancel, 0, "", kAnswerOk},
        {k, kYesNoCancel, 2, "", kAnswerCancel},
        {k, kYesNo, 1, "", kAnswerNo},
        {k, kRetryCancel, 0, "", kAnswerRetry},
        {k, kAbortRetryIgnore, 2, "", kAnswerAbort},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageAnswer(c.tool, c.style, c.status, c.output), c.answer)
            << c.style << " " << c.status.value_or(-1) << " " << c.output;
}

TEST(DesktopDialogs, FileDialogsStartInTheFolderWithTheFiltersAndReadThePath) {
    FileDialogRequest save;
    save.action = FileDialogAction::kSave;
    save.extensions = "fxp fxb";
    save.fileName = "Bright Pad.fxp";
    // For zenity the starting folder and the file name are joined into --filename. The extensions
    // "fxp fxb" become the one filter "*.fxp *.fxb".
    EXPECT_EQ(FileArguments(DialogTool::kZenity, save, "/home/u/Desktop", 0),
              (std::vector<std::string>{"--file-selection", "--title=Save As",
                                        "--filename=/home/u/Desktop/Bright Pad.fxp", "--save",
                                        "--confirm-overwrite", "--file-filter=*.fxp *.fxb"}));
    FileDialogRequest open;
    open.extensions = " ";
    open.fileName = "../escape";
    // Extensions made only of blanks give no filter. The name "../escape" is not passed on;
    // kdialog gets only the folder. The request's default action opens, and owner 7 is attached.
    EXPECT_EQ(FileArguments(DialogTool::kKdialog, open, "/tmp/", 7),
              (std::vector<std::string>{"--attach", "7", "--title", "Open", "--getopenfilename",
                                        "/tmp/"}));
    // The trailing newline is stripped. A missing status still accepts the output, while status 1,
    // empty output or a relative path gives no file.
    EXPECT_EQ(FileAnswer(0, "/home/u/a.fxp\n"), std::optional<std::string>("/home/u/a.fxp"));
    EXPECT_EQ(FileAnswer(std::nullopt, "/a b/c.fxb"), std::optional<std::string>("/a b/c.fxb"));
    EXPECT_EQ(FileAnswer(1, "/home/u/a.fxp\n"), std::nullopt);
    EXPECT_EQ(FileAnswer(0, ""), std::nullopt);
    EXPECT_EQ(FileAnswer(0, "relative.fxp\n"), std::nullopt);
}

// ---- helper processes ---------------------------------------------------------------------------

TEST(ChildProcess, RunsWithoutAShellAndCollectsOutputAndStatus) {
    const std::string shell = FindProgram("sh");
    ASSERT_FALSE(shell.empty());
    ChildProcess child;
    // `read` meets end of input at once and the script exits 3, so the child never waits on the
    // test's own standard input.
    ASSERT_TRUE(child.Start(shell, {"-c", "printf 'a path\\n'; read x; exit 3"}));
    // The loop reads output and checks for exit until the child counts as done.
    while (!child.Done()) {
        child.ReadOutput();
        child.CheckExited();
    }
    EXPECT_EQ(child.Output(), "a path\n");
    EXPECT_EQ(child.ExitStatus(), 3) << "standard input is empty, not the host's";

    ChildProcess missing;
    EXPECT_FALSE(missing.Start("/nonexistent/tool", {}));
    EXPECT_TRUE(FindProgram("no-such-tool-anywhere").empty());

    // One still running is ended when it is let go.
    ChildProcess sleeper;
    ASSERT_TRUE(sleeper.Start(shell, {"-c", "sleep 30"}));
    const auto start = std::chrono::steady_clock::now();
    // Stop ends a child that would sleep 30 s, and the test allows it at most 5 s.
    sleeper.Stop();
    EXPECT_TRUE(sleeper.Done());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// ---- error trap ---------------------------------------------------------------------------------

int previousHandlerCalls = 0;
// The handler stands for a host's own error handler and counts how often X calls it.
int CountingHandler(Display*, XErrorEvent*) {
    ++previousHandlerCalls;
    return 0;
}

TEST(X11Connection, TrapsRecordOurErrorsAndHandTheHostsOn) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    Display* host = XOpenDisplay(nullptr);
    ASSERT_NE(host, nullptr);
    // It is installed before the connection opens, so the trap below has the host's handler to
    // hand errors on to.
    XSetErrorHandler(&CountingHandler);
    auto ours = Connection::Open();
    ASSERT_TRUE(ours);
    {
        ErrorTrap trap(*ours);
        EXPECT_FALSE(trap.SyncFailed());
        // The bad request below runs inside both traps, and the nested trap records it.
        ErrorTrap nested(*ours);
        XMapWindow(ours->display(), 0x1FFFFFF0); // no such window
        // SyncFailed syncs the connection and reports the BadWindow error caused by the request
        // above.
        EXPECT_TRUE(nested.SyncFailed());
        EXPECT_EQ(ours->LastErrorCode(), BadWindow);
        // The host's own error still reaches the host's handler.
        XMapWindow(host, 0x1FFFFFF0);
        XSync(host, False);
        EXPECT_EQ(previousHandlerCalls, 1);
    }
    // Both traps were destroyed at the end of the block, so none is still active.
    EXPECT_EQ(ActiveTrapCount(), 0);
    // XSetErrorHandler returns the handler it replaces, which shows the traps put the host's
    // handler back. Passing nullptr restores Xlib's default.
    EXPECT_EQ(XSetErrorHandler(nullptr), &CountingHandler) << "the host's handler is back";
    ours.reset();
    XCloseDisplay(host);
}

} // namespace
