// The pop-up menu model (positions, prefixes, depth-first numbers) and how the headless editor
// shows a menu and answers it from its script.

#include "editor/PopupMenu.h"
#include "tests/support/EditorTestPlugin.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

using test::EditorTestPlugin;

// [A, B > (x, y > (p)), C, D > (z)]: numbered A 0, B 1, C 2, D 3, x 4, y 5, p 6, z 7.
struct SampleMenu {
    // AddSubmenu returns the new submenu, and b, y and d keep its address so the tests can compare
    // and edit the nested menus.
    PopupMenu root;
    PopupMenu* b = nullptr;
    PopupMenu* y = nullptr;
    PopupMenu* d = nullptr;

    SampleMenu() {
        root.AddItem("A");
        b = &root.AddSubmenu("B");
        b->AddItem("x");
        y = &b->AddSubmenu("y");
        y->AddItem("p");
        root.AddItem("C");
        d = &root.AddSubmenu("D");
        d->AddItem("z");
    }
};

TEST(PopupMenu, ItemsAreNumberedDepthFirstOwnItemsFirst) {
    SampleMenu menu;
    struct Case {
        int number;
        PopupMenu* holder;
        int position;
    };
    const Case cases[] = {
        {0, &menu.root, 0}, {1, &menu.root, 1}, {2, &menu.root, 2}, {3, &menu.root, 3},
        {4, menu.b, 0},     {5, menu.b, 1},     {6, menu.y, 0},     {7, menu.d, 0},
        {8, nullptr, -1},   {-1, nullptr, -1},
    };
    for (const Case& c : cases) {
        int32_t position = -1;
        // FindNumbered returns the menu whose own list holds the numbered item and writes the
        // item's position into the second argument. Numbers out of range give null.
        EXPECT_EQ(menu.root.FindNumbered(c.number, position), c.holder) << c.number;
        if (c.holder) {
            EXPECT_EQ(position, c.position) << c.number;
        }
    }
    // The count includes submenu headers: four items in the root, two in b, and one each in y and
    // d.
    EXPECT_EQ(menu.root.NumberCount(), 8);
    int32_t position = -1;
    // The third argument sets the first number, so counting from 10, number 12 is the root's third
    // item, C.
    EXPECT_EQ(menu.root.FindNumbered(12, position, 10), &menu.root); // counting from 10
    EXPECT_EQ(position, 2);
}

TEST(PopupMenu, ItemsGoWhereTheyAreAsked) {
    PopupMenu menu;
    menu.AddItem("b");
    menu.AddItem("d", menuflag::kChecked);
    // Position 0 puts a before b, and c at 2 goes between b and d. For e, 4 equals the item count,
    // and for f, 99 exceeds it, so both are appended.
    menu.AddItem("a", 0, 0);
    menu.AddItem("c", 0, 2);
    menu.AddItem("e", 0, 4); // at the end
    menu.AddItem("f", 0, 99);
    // A separator is an item with empty text and the kSeparator flag.
    menu.AddSeparator();
    std::vector<std::string> texts;
    for (const PopupMenuItem& item : menu.items)
        texts.push_back(item.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", ""}));
    EXPECT_EQ(menu.items[3].flags, menuflag::kChecked);
    EXPECT_EQ(menu.items[6].flags, menuflag::kSeparator);
}

TEST(PopupMenu, PrefixesCountFromOne) {
    PopupMenu menu;
    for (int i = 0; i < 12; ++i)
        menu.AddItem("Init");
    // Mode 0 shows no prefix and mode 1 the bare number; modes 2 and 3 pad with zeros to that many
    // digits. Numbers count from 1, so position 11 shows 12.
    const std::pair<int, std::vector<std::string>> cases[] = {
        {0, {"Init", "Init"}},
        {1, {"1: Init", "12: Init"}},
        {2, {"01: Init", "12: Init"}},
        {3, {"001: Init", "012: Init"}},
    };
    for (const auto& [mode, expected] : cases) {
        menu.prefixMode = mode;
        EXPECT_EQ(menu.DisplayText(0), expected[0]);
        EXPECT_EQ(menu.DisplayText(11), expected[1]);
    }
    // A position past the last item gives empty text.
    EXPECT_EQ(menu.DisplayText(12), "");
}

TEST(PopupMenu, HeadlessMenusAreRecordedAndAnsweredByNumber) {
    EditorTestPlugin plugin;
    plugin.Add<test::PlainKnob>(ScreenRect{0, 0, 10, 10}, EditorTestPlugin::kCutoff, BlendSpec{},
                                KnobDirection::kVertical, 1.0);
    plugin.Attach();
    HeadlessEditor& editor = plugin.Headless();
    // RunPopupMenu shows and records a menu only while open is set, as the end of the test checks.
    editor.open = true;
    SampleMenu menu;
    // These changes show in the recorded lines: b's items get numeric prefixes, C is grayed, and D
    // gains a separator, which takes number 8.
    menu.b->prefixMode = 1;
    menu.root.items[2].flags = menuflag::kGrayed;
    menu.d->AddSeparator();

    struct Case {
        int choice;
        PopupMenu* holder;
        int chosen;
    };
    const Case cases[] = {
        {0, &menu.root, 0},                   // the first item
        {5, nullptr, -1},                     // y opens a submenu: not a choice of its own
        {6, menu.y, 0},     {2, nullptr, -1}, // grayed
        {8, nullptr, -1},                     // the separator
        {9, nullptr, -1},                     // past the end
        {-1, nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        editor.MouseDown(5, 5, {}); // a control holds the mouse while its menu opens
        // The script gives the depth-first number to choose. The chosen item's menu is returned
        // with its chosen position set.
        editor.menuChoices = {c.choice};
        PopupMenu* result = editor.RunPopupMenu(menu.root, {40, 10, 60, 30});
        // Running a menu releases whichever control held the mouse.
        EXPECT_EQ(editor.CapturedControl(), -1);
        EXPECT_EQ(result, c.holder);
        if (result) {
            EXPECT_EQ(result->chosen, c.chosen);
        }
        // Each run clears earlier choices. After choice 6 set y's chosen to 0, the grayed choice 2
        // must leave both root and y at -1.
        EXPECT_EQ(menu.root.chosen == -1 && menu.y->chosen == -1, result == nullptr);
        editor.MouseUp(5, 5, {});
    }
    // An empty script dismisses.
    EXPECT_EQ(editor.RunPopupMenu(menu.root, {}), nullptr);

    // Every run is recorded, including the one with an empty script.
    ASSERT_EQ(editor.shownMenus.size(), std::size(cases) + 1);
    const HeadlessEditor::ShownMenu& shown = editor.shownMenus.front();
    // Lines follow the numbering order, indented two spaces per submenu level. Only b's items
    // carry prefixes, and D's separator is just its indent with empty text.
    EXPECT_EQ(shown.lines, (std::vector<std::string>{"A", "B", "C", "D", "  1: x", "  2: y",
                                                     "    p", "  z", "  "}));
    EXPECT_EQ(shown.flags[2], menuflag::kGrayed);
    EXPECT_EQ(shown.flags[8], menuflag::kSeparator);
    EXPECT_EQ(shown.rect, (ScreenRect{40, 10, 60, 30}));

    // Without the pretend window nothing is shown and nothing chosen.
    editor.open = false;
    editor.menuChoices = {0};
    EXPECT_EQ(editor.RunPopupMenu(menu.root, {}), nullptr);
    EXPECT_EQ(editor.shownMenus.size(), std::size(cases) + 1);
}

} // namespace
} // namespace tarvo
