// Replies of the update server, complete or cut off, with any body: the check shows exactly one
// message made of its own printable text (nothing of the reply but the digits of a version), and
// opens the download page only after a newer version was offered and not declined.
//
// Input: one control byte (bit 0: the transfer completed; bits 1-2: the user's answer), then the
// body.

#include "tests/fuzz/FuzzSupport.h"

#include "platform/Http.h"
#include "update/UpdateCheck.h"
#include "update/UpdateServer.h"

using namespace tarvo;
using namespace tarvo::fuzz;

namespace {
class ScriptedPrompter : public update::UpdatePrompter {
public:
    explicit ScriptedPrompter(int answer) : answer_(answer) {}
    int ShowMessage(const std::string& text, const std::string& caption, int style) override {
        ++messages;
        lastText = text;
        lastStyle = style;
        for (const std::string* s : {&text, &caption}) {
            for (char c : *s)
                FUZZ_CHECK((c >= 0x20 && c < 0x7F) || c == '\n' || c == '\t',
                           "a message with byte %02X", static_cast<unsigned char>(c));
        }
        return answer_;
    }
    void OpenWebAddress(const std::string& address) override { opened.push_back(address); }

    int messages = 0;
    std::string lastText;
    int lastStyle = 0;
    std::vector<std::string> opened;

private:
    int answer_;
};

constexpr int kAnswers[] = {update::kAnswerYes, update::kAnswerNo, update::kNoAnswer, 1};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    const uint8_t control = in.U8();
    const std::vector<uint8_t> body = in.Rest();
    platform::HttpReply reply;
    reply.ok = control & 1;
    reply.status = 200;
    reply.body.assign(body.begin(), body.end());
    const int answer = kAnswers[(control >> 1) & 3];
    ScriptedPrompter prompter(answer);

    const int result = update::AnswerReply(prompter, reply);
    FUZZ_CHECK(prompter.messages == 1, "%d messages for one reply", prompter.messages);
    if (!reply.ok || reply.body.empty())
        FUZZ_CHECK(result == update::kResultNoReply, "no reply answered %d", result);
    FUZZ_CHECK(result == update::kResultShown || result == update::kResultNoReply ||
                   result == update::kResultNotAVersion,
               "the check answered %d", result);

    const bool offered = prompter.lastStyle == update::kStyleYesNo;
    FUZZ_CHECK(!offered || result == update::kResultShown, "an offer with result %d", result);
    if (offered) {
        const std::string marker = "\tNew version: \t";
        const size_t at = prompter.lastText.find(marker);
        FUZZ_CHECK(at != std::string::npos, "an offer without the new version");
        const size_t from = at + marker.size();
        const std::string version =
            prompter.lastText.substr(from, prompter.lastText.find('\n', from) - from);
        FUZZ_CHECK(version.size() >= 5 &&
                       version.find_first_not_of("0123456789.") == std::string::npos,
                   "an offer of version '%s'", version.c_str());
    }
    const bool accepted = answer != update::kAnswerNo && answer != update::kNoAnswer;
    FUZZ_CHECK(prompter.opened.size() == (offered && accepted ? 1u : 0u),
               "the download page opened %zu times", prompter.opened.size());
    if (!prompter.opened.empty())
        FUZZ_CHECK(prompter.opened.front() == update::DownloadPageAddress(), "opened '%s'",
                   prompter.opened.front().c_str());
    return 0;
}
