#pragma once
// Something that runs modally on the editor's X connection (a pop-up menu, a message box, the
// wait for a desktop dialog): the editor's modal loop hands it every event first and keeps the
// editor window painted meanwhile, like the nested message loops of Windows menus and dialogs.
//
// Threads: UI thread only.

#include <X11/Xlib.h>

namespace tarvo::platform::x11 {

class ModalClient {
public:
    virtual ~ModalClient() = default;
    // An event of our connection. True when it was the client's; otherwise the editor window
    // gets its paint and its pointer and keys are dropped.
    virtual bool HandleEvent(XEvent& event) = 0;
    virtual bool Finished() const = 0;
    // Called once per turn of the loop, after the events.
    virtual void Idle() {}
    // A file descriptor to wait on beside the connection (-1: none), and its readiness.
    virtual int WaitDescriptor() const { return -1; }
    virtual void DescriptorReady() {}
};

} // namespace tarvo::platform::x11
