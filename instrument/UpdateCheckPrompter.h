#pragma once
// Lets the update check talk to the user through the editor's message boxes and the system's
// web browser. UI thread.

#include "editor/Dialogs.h"
#include "platform/Browser.h"
#include "update/UpdateUi.h"

namespace tarvo {

class UpdateCheckPrompter : public update::UpdatePrompter {
public:
    explicit UpdateCheckPrompter(MessageDialog* messages) : messages_(messages) {}
    // Without a window there is nobody to ask: no box, no answer.
    int ShowMessage(const std::string& text, const std::string& caption, int style) override {
        return messages_ ? messages_->ShowMessage(text, caption, style) : 0;
    }
    void OpenWebAddress(const std::string& address) override {
        platform::OpenInBrowser(address);
    }

private:
    MessageDialog* messages_;
};

} // namespace tarvo
