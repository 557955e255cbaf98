// The in-place text entry: what may be typed, and what a committed or cancelled entry does to a
// parameter or to the control that asked for it.

#include "editor/EntryText.h"
#include "tests/support/EditorTestPlugin.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

using test::EditorTestPlugin;
using test::PlainKnob;

// Takes the text of an entry it started without a parameter (a program name).
class NameField : public PlainKnob {
public:
    // Placed below the row of five knobs, so its rectangle overlaps none of them.
    explicit NameField(PluginCore* plugin)
        : PlainKnob(plugin, ScreenRect{0, 80, 120, 94}, controlid::kNone, BlendSpec{},
                    KnobDirection::kVertical, 1.0) {}
    // Records every committed text, so a cancelled entry must leave this list empty.
    void AcceptEntryText(const std::string& text) override { accepted.push_back(text); }
    std::vector<std::string> accepted;
};

struct EntryFixture {
    EditorTestPlugin plugin;
    // Bound right after plugin is built, since members are initialized in declaration order.
    HeadlessEditor& editor = plugin.Headless();
    PlainKnob* knobs[5] = {};
    NameField* name = nullptr;

    EntryFixture() {
        // Knob i is bound to parameter id i, which lets the tests index knobs by parameter id.
        for (int i = 0; i < 5; ++i)
            knobs[i] = plugin.Add<PlainKnob>(ScreenRect{i * 20, 0, i * 20 + 16, 16}, i, BlendSpec{},
                                             KnobDirection::kVertical, 1.0);
        name = plugin.Add<NameField>();
        plugin.Attach();
        editor.open = true;
    }
    // A negative parameter opens an entry for the name field with no Parameter, so its text goes
    // to AcceptEntryText instead of becoming a value.
    void Open(int parameter, const std::string& text = "") {
        Control* control = parameter >= 0 ? knobs[parameter] : static_cast<Control*>(name);
        editor.StartTextEntry(control, control->textStyle, control->rect, text,
                              parameter >= 0 ? plugin.ParamAt(parameter) : nullptr);
    }
};

TEST(TextEntry, ACommittedEntryBecomesTheParametersValue) {
    struct Case {
        int parameter;
        const char* text;
        double plain;
    };
    const Case cases[] = {
        {EditorTestPlugin::kWave, "Sine", 2.0}, // by display text
        {EditorTestPlugin::kWave, "sine", 0.0}, // no such text: the first value
        {EditorTestPlugin::kWave, "3", 0.0},    // a number is not a display text
        {EditorTestPlugin::kVoices, "12", 12.0},   {EditorTestPlugin::kVoices, "+3", 3.0},
        {EditorTestPlugin::kVoices, "40", 16.0}, // limited to the range
        {EditorTestPlugin::kVoices, "7-", 7.0},  // what follows the number is ignored
        {EditorTestPlugin::kCutoff, "0.25", 0.25}, {EditorTestPlugin::kCutoff, " .75", 0.75},
        {EditorTestPlugin::kShift, "-18", 18.0}, // shown negated, so typed negated
        {EditorTestPlugin::kShift, "6", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EntryFixture f;
        f.Open(c.parameter);
        ASSERT_TRUE(f.editor.entry);
        f.editor.entry->text = c.text; // typed past the filter, as a paste would
        f.editor.FinishEntry(true);
        // Finishing ends the entry and clears editor.entry.
        EXPECT_FALSE(f.editor.entry);
        const Parameter& p = *f.plugin.ParamAt(c.parameter);
        // The knob shows the normalized form of the plain value the parameter now holds.
        EXPECT_DOUBLE_EQ(f.knobs[c.parameter]->value, p.ValueToNormalized(c.plain));
        EXPECT_DOUBLE_EQ(p.value, c.plain);
    }
}

TEST(TextEntry, TextThatIsNoNumberOrACancelChangesNothing) {
    // Each text must be rejected as a number: empty text, a bare sign or point, a doubled sign,
    // letters, infinities, NaN, or an exponent too large for a double.
    for (const char* text : {"", "-", "+-2", "abc", ".", "inf", "nan", "1e999"}) {
        SCOPED_TRACE(text);
        EntryFixture f;
        f.Open(EditorTestPlugin::kCutoff);
        f.editor.entry->text = text;
        f.editor.FinishEntry(true);
        EXPECT_EQ(f.knobs[EditorTestPlugin::kCutoff]->value, 0.5);
        // A rejected entry sends nothing to the core.
        EXPECT_TRUE(f.plugin.calls.empty());
    }
    EntryFixture f;
    f.Open(EditorTestPlugin::kCutoff, "0.5");
    f.editor.TypeIntoEntry("0.9");
    // Cancelling throws away the typed text, both for a parameter and for the name field.
    f.editor.FinishEntry(false);
    f.Open(-1, "Init");
    f.editor.FinishEntry(false);
    EXPECT_EQ(f.knobs[EditorTestPlugin::kCutoff]->value, 0.5);
    EXPECT_TRUE(f.plugin.calls.empty());
    EXPECT_TRUE(f.name->accepted.empty());
}

TEST(TextEntry, AParameterEntryCommitsAtMost31Characters) {
    EntryFixture f;
    f.Open(EditorTestPlugin::kCutoff);
    // Only the first 31 characters are read, so the committed text is 31 zeros and the knob's
    // value becomes 0.0.
    f.editor.entry->text = std::string(31, '0') + "1"; // the 1 is the 32nd character
    f.editor.FinishEntry(true);
    EXPECT_EQ(f.knobs[EditorTestPlugin::kCutoff]->value, 0.0);
}

TEST(TextEntry, AnEntryWithoutAParameterHandsItsWholeTextToTheControl) {
    EntryFixture f;
    // A limit of 253 is more than the 100 characters typed, so the whole name passes.
    f.name->textEntryLength = 253;
    const std::string longName(100, 'x');
    f.Open(-1, "Init");
    f.editor.TypeIntoEntry(longName);
    f.editor.FinishEntry(true);

    // The control's own limit still holds, counted in characters, not bytes.
    f.name->textEntryLength = 4;
    // Nothing is typed here, so the four-character limit cuts the starting text at commit. ö
    // counts as one character even though UTF-8 spends two bytes on it.
    f.Open(-1, "Glöckchen");
    f.editor.FinishEntry(true);
    EXPECT_EQ(f.name->accepted, (std::vector<std::string>{longName, "Glöc"}));
}

TEST(TextEntry, TypingKeepsToWhatTheEntryAccepts) {
    struct Case {
        int parameter; // -1: no parameter
        int limit;
        const char* typed;
        const char* text;
    };
    const Case cases[] = {
        {EditorTestPlugin::kVoices, 7, "1a.5", "15"},
        {EditorTestPlugin::kWave, 7, "Sine 2", "2"},
        {EditorTestPlugin::kCutoff, 7, "-+0.5x", "-+0.5"},
        {EditorTestPlugin::kCutoff, 3, "0.125", "0.1"},
        {EditorTestPlugin::kVoices, 7, "12\b3", "13"},
        {-1, 7, "Pad é!", "Pad é!"},
        {-1, 5, "Strings", "Strin"},
        {-1, 3, "äöüß", "äöü"},
        {-1, 7, "ab\b\b\bc", "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EntryFixture f;
        Control* control = c.parameter >= 0 ? static_cast<Control*>(f.knobs[c.parameter]) : f.name;
        // The entry takes its limit from the control's textEntryLength when it starts.
        control->textEntryLength = c.limit;
        f.Open(c.parameter, "old");
        // Typing replaces the starting text old. Parameter entries keep only digits, points and
        // signs, and kVoices drops the point as well. A backspace removes the last character and
        // does nothing on empty text. The limit counts characters, so äöü fits a limit of 3.
        f.editor.TypeIntoEntry(c.typed);
        EXPECT_EQ(f.editor.entry->text, c.text);
    }
    EntryFixture f;
    f.Open(-1, "Lead");
    f.editor.TypeIntoEntry(" 2", false); // appended, as after moving the caret to the end
    EXPECT_EQ(f.editor.entry->text, "Lead 2");
}

TEST(TextEntry, OnlyOneEntryAtATimeAndOnlyWithAWindow) {
    EntryFixture f;
    f.editor.open = false;
    f.Open(EditorTestPlugin::kCutoff);
    // With no window open the request is ignored and no entry exists.
    EXPECT_FALSE(f.editor.entry);

    f.editor.open = true;
    f.Open(EditorTestPlugin::kCutoff, "0.5");
    // A second request while an entry is open is ignored, so the entry stays with the cutoff knob
    // and its limit of 7.
    f.Open(EditorTestPlugin::kVoices, "8");
    ASSERT_TRUE(f.editor.entry);
    EXPECT_EQ(f.editor.entry->control, f.knobs[EditorTestPlugin::kCutoff]);
    EXPECT_EQ(f.editor.entry->limit, 7);
    // A null control is refused as well, leaving the open entry in place.
    f.editor.StartTextEntry(nullptr, TextStyle{}, {}, "", nullptr);
    EXPECT_EQ(f.editor.entry->control, f.knobs[EditorTestPlugin::kCutoff]);
}

TEST(TextEntry, AnEntryDoesNotOutliveItsControl) {
    EntryFixture f;
    Control* gone = f.knobs[EditorTestPlugin::kCutoff];
    f.Open(EditorTestPlugin::kCutoff, "0.5");
    f.editor.ChangeEditorSize(300, 200); // every control is remade
    EXPECT_FALSE(f.editor.entry);
    // A backend that still holds the old pointer finishes harmlessly.
    f.editor.FinishTextEntry(gone, f.plugin.ParamAt(EditorTestPlugin::kCutoff), "0.9", true);
    EXPECT_EQ(f.plugin.ParamAt(EditorTestPlugin::kCutoff)->value, 0.5);
}

TEST(TextEntry, NumbersReadTheSameInEveryLocale) {
    struct Case {
        const char* text;
        std::optional<double> number;
    };
    const Case cases[] = {
        {"1.5", 1.5},           {"1,5", 1.0},          {"-0.25", -0.25},   {"+2", 2.0},
        {"\t3", 3.0},           {"1e3", 1000.0},       {"", std::nullopt}, {"x1", std::nullopt},
        {"-inf", std::nullopt}, {"++1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entrytext::ParseNumber(c.text), c.number) << c.text;
}

} // namespace
} // namespace tarvo
