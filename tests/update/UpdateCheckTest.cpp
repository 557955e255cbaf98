#if !defined(_WIN32)

#include "update/UpdateCheck.h"
#include "update/UpdateServer.h"
#include "update/UpdateServerForTesting.h"

#include "LocalHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace tarvo::update;
using tarvo::test::LocalHttpServer;
using tarvo::test::RefusingPort;

namespace {

// Records every message box and answers the Yes/No one as told.
struct ScriptedPrompter : UpdatePrompter {
    struct Shown {
        std::string text;
        std::string caption;
        int style;
    };
    // The default answer is No, so the download page stays closed unless a test says otherwise.
    int answer = kAnswerNo;
    std::vector<Shown> shown;
    std::vector<std::string> opened;

    int ShowMessage(const std::string& text, const std::string& caption, int style) override {
        shown.push_back({text, caption, style});
        // Information and error boxes answer 1; only the Yes/No box returns the scripted answer.
        return style == kStyleYesNo ? answer : 1;
    }
    void OpenWebAddress(const std::string& address) override { opened.push_back(address); }
};

std::string HttpOk(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body;
}

const std::string kUpToDate = "Your version is up to date.";
const std::string kCaption = "Check Online for Update";
const std::string kContactError = "An error occurred while contacting 127.0.0.1.";
const std::string kInvalidCall = "Invalid call to 127.0.0.1.";

std::string NewVersionText(const std::string& version) {
    // The expected text is built with WebSiteAddress, so it follows whatever address the product
    // reports.
    return "A new version of Tarvo is available.\n\n\tYour version: \t2.3.5\n\tNew version: \t" +
           version + "\n\nDo you want to go to " + WebSiteAddress() + " to get the new version?";
}

class UpdateCheck : public testing::Test {
protected:
    void TearDown() override { ResetServerForTesting(); }

    // The server is set before each check, because CheckForUpdate reads the address in effect at
    // the call.
    int CheckAt(int port, ScriptedPrompter& prompter) {
        SetServerForTesting("127.0.0.1", port);
        return CheckForUpdate(prompter);
    }
};

TEST_F(UpdateCheck, EveryReplyGetsItsMessageAndResult) {
    struct Case {
        const char* name;
        std::string reply;
        int result;
        std::string text;
        int style;
    };
    // 65 KiB of body goes past the 64 KiB limit the case list names.
    const std::string bigBody(65 * 1024, '7');
    // The texts read the number as thousands for major, hundreds for minor and the last two digits
    // for patch: 2310 gives 2.3.10 and 2400 gives 2.4.0. A 200 reply whose body is not a plain
    // number gives kResultNotAVersion. A 404 page gets the same result and message. A broken,
    // empty, truncated, chunked or oversized reply gives kResultNoReply.
    const Case cases[] = {
        {"same version", HttpOk("2305"), kResultShown, kUpToDate, kStyleInformation},
        {"same version, line end", HttpOk("2305\r\n"), kResultShown, kUpToDate, kStyleInformation},
        {"older version", HttpOk("2304"), kResultShown, kUpToDate, kStyleInformation},
        {"newer patch", HttpOk("2306"), kResultShown, NewVersionText("2.3.6"), kStyleYesNo},
        {"two-digit patch", HttpOk("2310"), kResultShown, NewVersionText("2.3.10"), kStyleYesNo},
        {"newer minor", HttpOk("2400"), kResultShown, NewVersionText("2.4.0"), kStyleYesNo},
        // The version text comes from the number alone, never from what trails it.
        {"text after the number", HttpOk(" 2306 beta\r\n"), kResultShown, NewVersionText("2.3.6"),
         kStyleYesNo},
        {"leading zeros", HttpOk("002306"), kResultShown, NewVersionText("2.3.6"), kStyleYesNo},
        {"error page",
         "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n\r\n"
         "<html><body>Not Found</body></html>",
         kResultNotAVersion, kInvalidCall, kStyleError},
        {"number inside a page", HttpOk("2306<br>"), kResultNotAVersion, kInvalidCall, kStyleError},
        // Without a number there is nothing to call up to date.
        {"letters only", HttpOk("version unknown"), kResultNotAVersion, kInvalidCall, kStyleError},
        {"blank lines only", HttpOk("\r\n\r\n"), kResultNotAVersion, kInvalidCall, kStyleError},
        {"signed number", HttpOk("-2306"), kResultNotAVersion, kInvalidCall, kStyleError},
        {"absurdly long number", HttpOk("23050000000000000000"), kResultNotAVersion, kInvalidCall,
         kStyleError},
        {"empty body", HttpOk(""), kResultNoReply, kContactError, kStyleError},
        {"closed without a word", "", kResultNoReply, kContactError, kStyleError},
        {"no status line", "2306", kResultNoReply, kContactError, kStyleError},
        {"body cut short", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n2306", kResultNoReply,
         kContactError, kStyleError},
        {"chunked reply to HTTP/1.0",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
         "4\r\n2306\r\n0\r\n\r\n",
         kResultNoReply, kContactError, kStyleError},
        {"reply beyond 64 KiB", HttpOk(bigBody), kResultNoReply, kContactError, kStyleError},
        // The stated length ends the body; bare line feeds end the head.
        {"length shorter than sent", "HTTP/1.0 200 OK\nContent-Length: 4\n\n2306<junk>",
         kResultShown, NewVersionText("2.3.6"), kStyleYesNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = LocalHttpServer::Answering(c.reply);
        ScriptedPrompter prompter;
        EXPECT_EQ(CheckAt(server.Port(), prompter), c.result);
        // ASSERT ends the whole test at the first case with a wrong box count, skipping the
        // remaining cases.
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].text, c.text);
        EXPECT_EQ(prompter.shown[0].style, c.style);
        // Only the Yes/No box has its own caption; information and error boxes share kCaption.
        EXPECT_EQ(prompter.shown[0].caption,
                  c.style == kStyleYesNo ? "New Version of Tarvo Detected" : kCaption);
        EXPECT_TRUE(prompter.opened.empty()) << "the prompter answered No";
    }
}

TEST_F(UpdateCheck, AsksForTheVersionOfThisProductOnly) {
    auto server = LocalHttpServer::Answering(HttpOk("2305"));
    ScriptedPrompter prompter;
    CheckAt(server.Port(), prompter);
    const std::string request = server.Request();
    // rfind at position 0 tests that the request starts with this HTTP/1.0 request line.
    EXPECT_EQ(request.rfind("GET /music/version/?file=tarvo HTTP/1.0\r\n", 0), 0u) << request;
    // The Host header must carry the port as well as the address.
    EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"),
              std::string::npos)
        << request;
    EXPECT_NE(request.find("\r\nUser-Agent: Tarvo\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nAccept: */*\r\n"), std::string::npos) << request;
}

TEST_F(UpdateCheck, TheDownloadPageOpensUnlessTheAnswerIsNo) {
    struct Case {
        int answer;
        bool opens;
    };
    // Only the No button says no, but a box that could not be shown asked nobody.
    for (const Case c :
         {Case{kAnswerYes, true}, Case{kAnswerNo, false}, Case{2, true}, Case{kNoAnswer, false}}) {
        SCOPED_TRACE(c.answer);
        auto server = LocalHttpServer::Answering(HttpOk("2306"));
        ScriptedPrompter prompter;
        prompter.answer = c.answer;
        EXPECT_EQ(CheckAt(server.Port(), prompter), kResultShown);
        if (c.opens)
            EXPECT_EQ(prompter.opened, std::vector<std::string>{DownloadPageAddress()});
        else
            EXPECT_TRUE(prompter.opened.empty());
    }
    const std::string page = DownloadPageAddress();
    // The download page must start with the web site address and end with /music/vst.html.
    EXPECT_EQ(page.rfind(WebSiteAddress(), 0), 0u);
    EXPECT_TRUE(page.ends_with("/music/vst.html")) << page;
}

TEST_F(UpdateCheck, NoServerMeansNoReply) {
    // Connections to this port are refused at once, giving the contact error without any wait.
    const RefusingPort port;
    ScriptedPrompter prompter;
    EXPECT_EQ(CheckAt(port.Port(), prompter), kResultNoReply);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, kContactError);
    EXPECT_EQ(prompter.shown[0].caption, kCaption);
    EXPECT_EQ(prompter.shown[0].style, kStyleError);
}

TEST_F(UpdateCheck, AnUnansweringServerIsGivenUpOnInTime) {
    auto server = LocalHttpServer::Silent();
    ScriptedPrompter prompter;
    const auto start = std::chrono::steady_clock::now();
    // The silent server holds the line for up to 5 s.
    EXPECT_EQ(CheckAt(server.Port(), prompter), kResultNoReply); // 200 ms reply time-out
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(150));
    // The upper bound is far below the server's own 5 s hold, so passing shows the client gave up
    // on its own timer.
    EXPECT_LT(waited, std::chrono::milliseconds(2000));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, kContactError);
}

TEST_F(UpdateCheck, MessagesNameTheServerAsked) {
    ScriptedPrompter prompter;
    // Port 0 can never be connected to: the request is refused before anything is sent.
    SetServerForTesting("updates.example.invalid", 0);
    EXPECT_EQ(CheckForUpdate(prompter), kResultNoReply);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text,
              "An error occurred while contacting updates.example.invalid.");
}

} // namespace

#endif
