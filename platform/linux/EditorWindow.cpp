#include "platform/EditorWindow.h"

#include "editor/HeadlessEditor.h"

namespace tarvo::platform {

// No window backend for this system yet: the editor runs without a window, so hosts learn its
// size and its controls work, but an open request is refused.
std::unique_ptr<Editor> CreateWindowEditor(PluginCore& plugin, int width, int height,
                                           int frameRate) {
    return std::make_unique<HeadlessEditor>(&plugin, width, height, frameRate);
}

} // namespace tarvo::platform
