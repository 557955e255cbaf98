#pragma once
// What the plug-in core needs of an editor. The window, controls and drawing live behind it.

namespace tarvo {

class Editor {
public:
    virtual ~Editor() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // Host or core changed parameter `index`; `value` is normalised when `normalized` is set.
    // Called with the instance mutex held, from any thread.
    virtual void ParameterFromCore(int index, double value, bool normalized) = 0;

    // Drawing surfaces at the editor size, made when the editor is attached to the plug-in.
    virtual void CreateSurfaces() {}

    // UI thread: open as a child of the host's window, and close again.
    virtual bool AttachWindow(void* parentWindow) = 0;
    virtual void DetachWindow() = 0;
};

} // namespace tarvo
