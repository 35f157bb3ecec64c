// A one-thread HTTP test server on 127.0.0.1: accepts connections one after another and answers
// each as its mode says (a fixed reply, an endless one, or nothing at all until it stops). It keeps
// the request text it read, so that a test can look at what the client sent. Plain sockets: the
// server stands in for a peer the client does not control, so it is deliberately not a client library.
#pragma once

#include <string>

namespace qv::testing {

class loopback_http_server {
public:
    enum class mode {
        reply,        // sends `reply` (status line, headers and body as given), then closes
        endless,      // sends `reply`'s headers, then body bytes until the client goes away
        never_answer  // reads the request and sends nothing until the server stops
    };
    loopback_http_server(mode m, std::string reply = {});
    ~loopback_http_server();
    loopback_http_server(const loopback_http_server&) = delete;
    loopback_http_server& operator=(const loopback_http_server&) = delete;

    bool ok() const { return listener_ >= 0; }
    int port() const { return port_; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The request of the last connection, as read up to its blank line.
    std::string last_request() const;
    // Bytes of body sent in endless mode.
    long long body_bytes_sent() const;

    // A complete 200 answer around `body`.
    static std::string ok_reply(const std::string& body);

private:
    struct state;
    void run();

    mode mode_;
    std::string reply_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    state* state_;
};

}  // namespace qv::testing
