/*
 * Draws a fixed line of text in the given style. It has no parameter, and changes to its text only
 * mark it dirty, without a push.
 */
#include "editor/controls/TextControl.h"

#include "editor/Editor.h"

namespace tarvo {

TextControl::TextControl(PluginCore* plugin, const ScreenRect& rect, const TextStyle& style,
                         const std::string& text)
    : Control(plugin, rect, controlid::kNone, BlendSpec{}), text_(text) {
    textStyle = style;
}

bool TextControl::Paint(Editor& editor) {
    // Empty text counts as painted, without calling the editor.
    if (text_.empty())
        return true;
    return editor.DrawText(textStyle, text_, rect);
}

void TextControl::SetText(const std::string& text) {
    // Setting the same text does nothing, so no repaint is requested.
    if (text == text_)
        return;
    MarkDirty(false);
    text_ = text;
}

} // namespace tarvo
