#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace qv::testing {

struct loopback_http_server::state {
    std::thread thread;
    mutable std::mutex mutex;
    std::string last_request;
    std::atomic<long long> body_bytes{0};
};

namespace {

constexpr int k_poll_ms = 50;

// Waits for `fd` to be readable (or writable) or the wake pipe to fire; false once woken.
bool wait_for(int fd, short events, int wake) {
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
        const int n = ::poll(fds, 2, k_poll_ms);
        if (n < 0) return false;
        if (fds[1].revents != 0) return false;
        if (fds[0].revents != 0) return true;
    }
}

bool send_all(int fd, const char* data, std::size_t size, int wake) {
    while (size > 0) {
        if (!wait_for(fd, POLLOUT, wake)) return false;
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

loopback_http_server::loopback_http_server(mode m, std::string reply)
    : mode_(m), reply_(std::move(reply)), state_(new state) {
    if (::pipe(wake_) != 0) return;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return;
    }
    listener_ = fd;
    port_ = ntohs(addr.sin_port);
    state_->thread = std::thread([this] { run(); });
}

loopback_http_server::~loopback_http_server() {
    if (wake_[1] >= 0) {
        const char stop = 's';
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &stop, 1);
    }
    if (state_->thread.joinable()) state_->thread.join();
    if (listener_ >= 0) ::close(listener_);
    for (const int fd : wake_)
        if (fd >= 0) ::close(fd);
    delete state_;
}

std::string loopback_http_server::last_request() const {
    std::lock_guard lock(state_->mutex);
    return state_->last_request;
}

long long loopback_http_server::body_bytes_sent() const { return state_->body_bytes.load(); }

std::string loopback_http_server::ok_reply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

void loopback_http_server::run() {
    while (wait_for(listener_, POLLIN, wake_[0])) {
        const int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) continue;
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            if (!wait_for(peer, POLLIN, wake_[0])) break;
            const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        {
            std::lock_guard lock(state_->mutex);
            state_->last_request = request;
        }
        switch (mode_) {
            case mode::reply:
                send_all(peer, reply_.data(), reply_.size(), wake_[0]);
                break;
            case mode::endless: {
                if (!send_all(peer, reply_.data(), reply_.size(), wake_[0])) break;
                const std::string block(16384, 'x');
                while (send_all(peer, block.data(), block.size(), wake_[0])) state_->body_bytes += 16384;
                break;
            }
            case mode::never_answer:
                // Holds the connection open, saying nothing, until the server stops or the client leaves.
                while (wait_for(peer, POLLIN, wake_[0])) {
                    if (::recv(peer, buffer, sizeof buffer, 0) <= 0) break;
                }
                break;
        }
        ::shutdown(peer, SHUT_RDWR);
        ::close(peer);
    }
}

}  // namespace qv::testing
