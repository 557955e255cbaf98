/*
 * Reads the CLIPBOARD selection as text. It asks the owner to convert the selection into a
 * property on our window, waits for SelectionNotify until one shared deadline, then reads and
 * deletes that property. UTF8_STRING is asked for first and STRING second; STRING text is
 * converted from Latin-1. Every failure returns false with text empty.
 */
#include "platform/linux/X11Clipboard.h"

#include "platform/linux/TextCodec.h"

#include <X11/Xatom.h>
#include <poll.h>

namespace tarvo::platform::x11 {

namespace {

// XGetWindowProperty counts its length in 32-bit units, hence the division by 4 below: 65536 units
// is 256 KiB.
constexpr long kMaxTextBytes = 256 * 1024; // far beyond any name; more is not read

// Waits for the owner's answer to our conversion request on `requestor`.
bool AwaitSelection(Connection& connection, Window requestor, XEvent& answer,
                    std::chrono::steady_clock::time_point deadline) {
    Display* display = connection.display();
    for (;;) {
        // Only the SelectionNotify for requestor is taken; all other events stay queued for the
        // window.
        if (XCheckTypedWindowEvent(display, requestor, SelectionNotify, &answer))
            return true;
        // The remaining time is recomputed on each pass, so one deadline bounds the whole wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (connection.Dead() || left.count() <= 0)
            return false;
        pollfd wait{ConnectionNumber(display), POLLIN, 0};
        // Whether poll wakes for input or times out, the loop checks the queue, the connection and
        // the deadline again.
        poll(&wait, 1, static_cast<int>(left.count()));
    }
}

} // namespace

bool ReadClipboard(Connection& connection, Window requestor, Time time, std::string& text,
                   std::chrono::milliseconds timeout) {
    text.clear();
    Display* display = connection.display();
    if (connection.Dead())
        return false;
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    if (XGetSelectionOwner(display, clipboard) == None)
        return false;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom incremental = XInternAtom(display, "INCR", False);
    const Atom property = XInternAtom(display, "TARVO_CLIPBOARD", False);
    // One deadline covers both conversion attempts, so a fallback to STRING gets only what the
    // UTF-8 attempt left.
    const auto deadline = std::chrono::steady_clock::now() + timeout;

    for (const Atom target : {utf8, static_cast<Atom>(XA_STRING)}) {
        XConvertSelection(display, clipboard, target, property, requestor, time);
        XFlush(display);
        XEvent answer;
        if (!AwaitSelection(connection, requestor, answer, deadline))
            return false;
        // A property of None means the owner refused this target.
        if (answer.xselection.property == None)
            continue; // no text of this kind: try the next
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const int status =
            XGetWindowProperty(display, requestor, property, 0, kMaxTextBytes / 4, True,
                               AnyPropertyType, &type, &format, &count, &after, &data);
        if (status != Success)
            return false;
        // An INCR type means the owner sends the text in parts, which is not followed. Only 8-bit
        // data counts as text.
        const bool usable = type != incremental && format == 8 && data;
        if (usable)
            text.assign(reinterpret_cast<const char*>(data), count);
        if (data)
            XFree(data);
        // Read in part or refused: it must not stay on our window either way.
        XDeleteProperty(display, requestor, property);
        if (!usable)
            return false;
        if (target == XA_STRING)
            text = Latin1ToUtf8(text);
        return true;
    }
    return false;
}

} // namespace tarvo::platform::x11
