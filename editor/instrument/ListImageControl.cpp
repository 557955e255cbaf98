#include "editor/instrument/ListImageControl.h"

#include "editor/Editor.h"
#include "editor/instrument/DoublyShownParameters.h"
#include "editor/instrument/ParameterSnapshot.h"
#include "editor/instrument/StepParameter.h"

#include <cmath>

namespace tarvo {

namespace {
// Enough for any list a parameter of this editor has; a wild maximum must not build a huge menu.
constexpr int32_t kMaxListItems = 256;
} // namespace

ListImageControl::ListImageControl(PluginCore* plugin, int32_t x, int32_t parameter,
                                   const FrameImage& image)
    : SwitchControl(plugin, x, kY, parameter, image, BlendKind::kAlpha) {
    if (const auto p = SnapshotParameter(plugin, parameter)) {
        for (int32_t i = 0; i <= p->max && i < kMaxListItems; ++i)
            menu_.AddItem(p->FormatValue(i, false, true));
    }
}

void ListImageControl::PressAt(int32_t x, int32_t y, const MouseModifiers&) {
    Editor* editor = OwnerEditor();
    const auto p = SnapshotParameter(plugin, parameter);
    if (!editor || !p)
        return;
    // The other control showing the mode may have changed it since this one was last painted.
    FollowParameterIfShownTwice(*this);
    menu_.ClearChoice();
    const double current = std::trunc(p->value);
    for (size_t i = 0; i < menu_.items.size(); ++i) {
        int32_t& flags = menu_.items[i].flags;
        flags = static_cast<double>(i) == current ? flags | menuflag::kChecked
                                                  : flags & ~menuflag::kChecked;
    }
    const PopupMenu* chosen = editor->RunPopupMenu(menu_, ScreenRect{x, y, x, y});
    if (chosen != &menu_ || chosen->chosen < 0 || chosen->chosen > p->max)
        return;
    ApplyUserValue(p->ValueToNormalized(chosen->chosen));
}

void ListImageControl::WheelAt(int32_t, int32_t, const MouseModifiers&, int32_t steps) {
    StepParameterByWheel(*this, steps);
}

bool ListImageControl::Paint(Editor& editor) {
    FollowParameterIfShownTwice(*this);
    return BitmapControl::Paint(editor);
}

} // namespace tarvo
