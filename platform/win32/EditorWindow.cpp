/*
 * Makes the Windows form of the editor, an EditorWin holding the plug-in's address, size and frame
 * rate.
 */
#include "platform/EditorWindow.h"

#include "platform/win32/EditorWin.h"

namespace tarvo::platform {

std::unique_ptr<Editor> CreateWindowEditor(PluginCore& plugin, int width, int height,
                                           int frameRate) {
    return std::make_unique<EditorWin>(&plugin, width, height, frameRate);
}

} // namespace tarvo::platform
