#pragma once
// Reading the clipboard (the CLIPBOARD selection) as the X11 editor's entry pastes it. The owner
// is another client that may be slow or hung, so the wait has a time-out; while waiting only the
// answer is taken from the queue, every other event stays there for the window.
//
// Threads: UI thread only.

#include "platform/linux/X11Connection.h"

#include <chrono>
#include <string>

namespace tarvo::platform::x11 {

// Asks the owner for UTF-8 text (or, failing that, Latin-1 text, converted) delivered to a
// property of `requestor`, a window of ours. False with `text` empty when nobody owns the
// clipboard, the owner has no text, sends it in increments (more than the server takes in one
// request), or does not answer within `timeout`.
bool ReadClipboard(Connection& connection, Window requestor, Time time, std::string& text,
                   std::chrono::milliseconds timeout);

} // namespace tarvo::platform::x11
