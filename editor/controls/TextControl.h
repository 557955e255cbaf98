#pragma once
// A line of text in a rectangle.

#include "editor/Control.h"

#include <string>

namespace tarvo {

class TextControl : public Control {
public:
    TextControl(PluginCore* plugin, const ScreenRect& rect, const TextStyle& style,
                const std::string& text);

    bool Paint(Editor& editor) override;

    const std::string& Text() const { return text_; }
    // Marks the control dirty (no push) when the text changes.
    void SetText(const std::string& text);

private:
    std::string text_;
};

} // namespace tarvo
