#pragma once
// A one-shot HTTP server on 127.0.0.1 for tests: it accepts one connection, records the request
// and answers with scripted bytes (or never answers). It stops by itself after a few seconds at
// most, so a failing test cannot hang. Linux only.

#if !defined(_WIN32)

#include <string>
#include <thread>

namespace tarvo::test {

class LocalHttpServer {
public:
    // Sends `reply` as it stands (status line and headers included), then closes.
    static LocalHttpServer Answering(std::string reply);
    // Accepts and reads the request but sends nothing until the client gives up.
    static LocalHttpServer Silent();

    LocalHttpServer(LocalHttpServer&&) = delete;
    ~LocalHttpServer();

    int Port() const { return port_; }
    // The request as received; waits for the exchange to end.
    std::string Request();

private:
    LocalHttpServer(std::string reply, bool silent);
    void Serve();

    std::string reply_;
    bool silent_;
    int listener_ = -1;
    int port_ = 0;
    std::string request_;
    std::thread thread_;
};

// A port on 127.0.0.1 that refuses connections: bound, never listening, held until destroyed so
// nobody else takes it meanwhile.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int Port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

} // namespace tarvo::test

#endif
