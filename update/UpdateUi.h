#pragma once
// What the update check needs of the user interface: a message box and the browser. The editor's
// dialogs provide both in the plug-in; tests script them.

#include <string>

namespace tarvo::update {

// Message-box styles and answers carry the Windows message box's numbers, so an editor can hand
// them straight to the system.
static constexpr int kStyleYesNo = 4;        // Yes and No buttons, no icon
static constexpr int kStyleError = 16;       // error icon, OK button
static constexpr int kStyleInformation = 64; // information icon, OK button
static constexpr int kNoAnswer = 0;          // no box could be shown
static constexpr int kAnswerYes = 6;
static constexpr int kAnswerNo = 7;

// UI thread only.
class UpdatePrompter {
public:
    virtual ~UpdatePrompter() = default;
    // Shows a modal message box and returns the button pressed (kAnswerYes, kAnswerNo, 1 for OK),
    // or kNoAnswer when no box could be shown.
    virtual int ShowMessage(const std::string& text, const std::string& caption, int style) = 0;
    // Opens `address` in the default browser, with no question and no error message of its own.
    virtual void OpenWebAddress(const std::string& address) = 0;
};

} // namespace tarvo::update
