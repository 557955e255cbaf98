/*
 * Shows a modulation-source parameter as a button and sets it from a popup list. The list maps
 * menu positions to source values through kValueAtPosition. Reads go through parameter snapshots,
 * and a choice is converted to a normalized value before ApplyUserValue applies it.
 */
#include "editor/instrument/SourceSelector.h"

#include "editor/Editor.h"
#include "editor/instrument/ParameterSnapshot.h"
#include "editor/instrument/TextStyles.h"
#include "instrument/ParameterTexts.h"

namespace tarvo {

// The position table must cover every source the core knows.
static_assert(SourceSelector::kAllSources == kNumModSources);

SourceSelector::SourceSelector(PluginCore* plugin, int32_t x, int32_t y, const FrameImage& image,
                               int32_t parameter, bool withBipolarSources)
    : Control(plugin, {x, y, x + kWidth, y + kHeight}, parameter, BlendSpec{}), image_(image),
      withBipolar_(withBipolarSources), valueTextRect_{rect.left, rect.top + 2, rect.right,
                                                       rect.bottom},
      brightStyle_(BrightSourceStyle()), dimStyle_(DimSourceStyle()) {}

std::string SourceSelector::ValueText() const {
    const auto p = SnapshotParameter(plugin, parameter);
    return p ? p->FormatValue(p->value, false, true) : std::string();
}

bool SourceSelector::Paint(Editor& editor) {
    const BlendSpec alpha{BlendKind::kAlpha, 1.0f};
    // The first frame only: the button never shows as pressed.
    editor.DrawImageAt(image_, rect, 0, 0, &alpha);
    // Any value above zero, meaning a source other than the first, lights the text; zero draws it
    // dim.
    editor.DrawText(value > 0 ? brightStyle_ : dimStyle_, ValueText(), valueTextRect_);
    return true;
}

std::unique_ptr<PopupMenu> SourceSelector::BuildMenu() const {
    const auto p = SnapshotParameter(plugin, parameter);
    auto menu = std::make_unique<PopupMenu>();
    for (int32_t position = 0; position < Positions(); ++position) {
        // Positions 12 and 13 hold sources 17 and 18. A list without bipolar sources stops after
        // position 13, so sources 12 to 16 are left out.
        const int32_t source = kValueAtPosition[static_cast<size_t>(position)];
        const bool current = p && p->value == source;
        menu->AddItem(kModSourceNames.At(source), current ? menuflag::kChecked : 0);
    }
    return menu;
}

void SourceSelector::PressAt(int32_t x, int32_t y, const MouseModifiers&) {
    Editor* editor = OwnerEditor();
    if (!editor)
        return;
    const std::unique_ptr<PopupMenu> menu = BuildMenu();
    const PopupMenu* chosen = editor->RunPopupMenu(*menu, ScreenRect{x, y, x, y});
    // Only items of the top menu count, and only positions the list actually showed.
    if (chosen != menu.get() || chosen->chosen < 0 || chosen->chosen >= Positions())
        return;
    const auto p = SnapshotParameter(plugin, parameter);
    if (p)
        ApplyUserValue(p->ValueToNormalized(kValueAtPosition[static_cast<size_t>(chosen->chosen)]));
}

} // namespace tarvo
