#include "update/UpdateCheck.h"

#include "core/PluginCore.h"
#include "platform/Http.h"
#include "update/UpdateServer.h"

#include <string>
#include <string_view>

namespace tarvo::update {

namespace {

constexpr const char* kProductName = "Tarvo";
constexpr const char* kCaption = "Check Online for Update";
constexpr const char* kQueryPath = "music/version/?file=tarvo";

// The server writes versions as major digit, minor digit and a two-digit patch: 2.3.5 is 2305.
constexpr const char* kOwnVersionText = "2.3.5";
constexpr int kOwnVersionNumber = 2305;
static_assert(PluginCore::kVersionPacked == 0x00020305,
              "the update check's own version must follow the plug-in's");

// More digits than any version number has; a longer run is not a version but junk.
constexpr size_t kMaxVersionDigits = 9;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits of the number the reply starts with, as a C-runtime conversion reads it (leading
// white space skipped), without leading zeros. Empty when the reply does not start with a number
// or the number is too long to be a version. Signs are not taken: no version is negative.
std::string_view LeadingVersionDigits(std::string_view reply) {
    size_t i = 0;
    while (i < reply.size() && (reply[i] == ' ' || (reply[i] >= '\t' && reply[i] <= '\r')))
        ++i;
    const size_t start = i;
    while (i < reply.size() && IsDigit(reply[i]))
        ++i;
    std::string_view digits = reply.substr(start, i - start);
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    return digits.size() > kMaxVersionDigits ? std::string_view{} : digits;
}

// "2306" -> "2.3.6", "2310" -> "2.3.10": major digit, minor digit, then the patch, whose
// leading "0" is dropped. Only called for numbers above our own, so at least four digits.
std::string VersionText(std::string_view digits) {
    std::string text;
    text += digits[0];
    text += '.';
    text += digits[1];
    text += '.';
    text += digits.substr(digits[2] == '0' ? 3 : 2);
    return text;
}

int Answer(UpdatePrompter& prompter, const platform::HttpReply& reply,
           const std::string& contactError) {
    const UpdateServer server = CurrentUpdateServer();
    // A failed or half-finished transfer counts as no reply, whatever part of it arrived.
    if (!reply.ok || reply.body.empty()) {
        prompter.ShowMessage(contactError, kCaption, kStyleError);
        return kResultNoReply;
    }
    // An HTML page (a proxy's or the server's error page), or text that does not start with a
    // number, is not the version service speaking; a reply without a number is not "up to date".
    const std::string invalidReply = "Invalid call to " + server.host + ".";
    const std::string_view digits = LeadingVersionDigits(reply.body);
    if (reply.body.find('<') != std::string::npos || digits.empty()) {
        prompter.ShowMessage(invalidReply, kCaption, kStyleError);
        return kResultNotAVersion;
    }
    int number = 0;
    for (const char c : digits)
        number = number * 10 + (c - '0');
    if (number <= kOwnVersionNumber) {
        prompter.ShowMessage("Your version is up to date.", kCaption, kStyleInformation);
        return kResultShown;
    }

    std::string text = "A new version of ";
    text += kProductName;
    text += " is available.\n\n";
    text += "\tYour version: \t";
    text += kOwnVersionText;
    text += "\n";
    text += "\tNew version: \t";
    text += VersionText(digits);
    text += "\n";
    text += "\nDo you want to go to ";
    text += WebSiteAddress();
    text += " to get the new version?";
    const std::string caption = std::string("New Version of ") + kProductName + " Detected";
    const std::string downloadPage = DownloadPageAddress();
    // Any answer but No goes on to the page. No answer at all (no box could be shown) is not
    // consent: the user never saw the question.
    const int answer = prompter.ShowMessage(text, caption, kStyleYesNo);
    if (answer != kAnswerNo && answer != kNoAnswer)
        prompter.OpenWebAddress(downloadPage);
    return kResultShown;
}

int Ask(UpdatePrompter& prompter, const std::string& contactError) {
    const UpdateServer server = CurrentUpdateServer();
    platform::HttpRequest request;
    request.host = server.host;
    request.port = server.port;
    request.path = kQueryPath;
    request.userAgent = kProductName;
    request.connectTimeoutMs = server.connectTimeoutMs;
    request.replyTimeoutMs = server.replyTimeoutMs;
    return Answer(prompter, platform::HttpGet(request), contactError);
}

// Runs `step` with the message for a failed contact; nothing it throws leaves towards the host.
template <typename Step> int Guarded(UpdatePrompter& prompter, Step step) noexcept {
    std::string contactError;
    try {
        contactError = "An error occurred while contacting " + CurrentUpdateServer().host + ".";
        return step(contactError);
    } catch (...) {
        // Out of memory while building texts (or a prompter that threw): say so once if we can.
        if (!contactError.empty()) {
            try {
                prompter.ShowMessage(contactError, kCaption, kStyleError);
            } catch (...) {
            }
        }
        return kResultProcessingFailed;
    }
}

} // namespace

int CheckForUpdate(UpdatePrompter& prompter) noexcept {
    return Guarded(prompter,
                   [&](const std::string& contactError) { return Ask(prompter, contactError); });
}

int AnswerReply(UpdatePrompter& prompter, const platform::HttpReply& reply) noexcept {
    return Guarded(prompter, [&](const std::string& contactError) {
        return Answer(prompter, reply, contactError);
    });
}

} // namespace tarvo::update
