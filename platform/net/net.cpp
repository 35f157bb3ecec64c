/*
 * Wraps POSIX TCP calls for 127.0.0.1. listen_loopback and connect_loopback build a socket, bind
 * or connect it, and report the failing step in a net_result; accept_loopback, wait_readable,
 * receive_some and send_all then move bytes over the handles they return. socket_handle owns each
 * descriptor, so every early return closes a half-made socket on the way out. A listener is
 * non-blocking, so accept_loopback is meant to follow a wait_readable on the listener that says
 * readable. Both ends of a connection get the same buffer and no-delay options.
 */
#include "platform/net/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qv::platform::net {

namespace {

// Passed to listen as the length of the queue of connections not yet accepted.
constexpr int k_listen_backlog = 5;

sockaddr_in loopback_address(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port and address go to network byte order; every caller checks the port with valid_port
    // first, so the cast to 16 bits never truncates.
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

net_result failure(const char* step, int port) {
    const int error = errno != 0 ? errno : EIO;
    return {error, std::string(step) + " 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(error)};
}

socket_handle new_tcp_socket() { return socket_handle(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)); }

// Port 0 is refused as well, so a caller never gets a port the system picks.
bool valid_port(int port) { return port > 0 && port <= 65535; }

}  // namespace

// The self check keeps a self-move from closing the very descriptor it is about to take.
socket_handle& socket_handle::operator=(socket_handle&& other) noexcept {
    if (this != &other) {
        close();
        m_fd = other.release();
    }
    return *this;
}

// Gives up ownership: the handle turns invalid and the caller must close the returned descriptor.
int socket_handle::release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void socket_handle::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void socket_handle::shutdown() {
    if (m_fd >= 0) ::shutdown(m_fd, SHUT_RDWR);
}

socket_handle listen_loopback(int port, net_result& result) {
    result = {};
    if (!valid_port(port)) {
        result = {EINVAL, "cannot listen on port " + std::to_string(port) + ": not a port"};
        return {};
    }
    socket_handle socket = new_tcp_socket();
    if (!socket.valid()) {
        result = failure("cannot create a socket for", port);
        return {};
    }
    const sockaddr_in address = loopback_address(port);
    if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        result = failure("cannot bind", port);
        return {};
    }
    if (::listen(socket.fd(), k_listen_backlog) != 0) {
        result = failure("cannot listen on", port);
        return {};
    }
    // Accepts are made when the socket says a connection waits; one that went away meanwhile must
    // not block the caller.
    ::fcntl(socket.fd(), F_SETFL, ::fcntl(socket.fd(), F_GETFL) | O_NONBLOCK);
    return socket;
}

// Binds a throwaway socket that its destructor closes at return; the answer holds only for the
// moment of the call, since another process may bind the port right after.
bool loopback_port_free(int port) {
    if (!valid_port(port)) return false;
    socket_handle socket = new_tcp_socket();
    if (!socket.valid()) return false;
    const sockaddr_in address = loopback_address(port);
    return ::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

socket_handle accept_loopback(const socket_handle& listener, bool& peer_refused) {
    peer_refused = false;
    if (!listener.valid()) return {};
    // On the non-blocking listener this returns -1 at once when nothing waits, giving an invalid
    // handle with peer_refused still false.
    socket_handle connection(::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection.valid()) return {};
    if (!peer_is_loopback(connection)) {
        peer_refused = true;
        // Returning an empty handle destroys connection, which closes the refused socket.
        return {};
    }
    set_connection_options(connection);
    return connection;
}

socket_handle connect_loopback(int port, net_result& result) {
    result = {};
    if (!valid_port(port)) {
        result = {EINVAL, "cannot connect to port " + std::to_string(port) + ": not a port"};
        return {};
    }
    socket_handle socket = new_tcp_socket();
    if (!socket.valid()) {
        result = failure("cannot create a socket for", port);
        return {};
    }
    // Options are set before connect, so the buffer sizes are in place when the handshake runs.
    set_connection_options(socket);
    const sockaddr_in address = loopback_address(port);
    int rc;
    // A connect cut short by a signal is tried again; any other failure is reported with its
    // errno.
    do {
        rc = ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        result = failure("cannot connect to", port);
        return {};
    }
    return socket;
}

bool peer_is_loopback(const socket_handle& socket) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(socket.fd(), reinterpret_cast<sockaddr*>(&peer), &size) != 0) return false;
    if (peer.ss_family != AF_INET) return false;
    const auto* address = reinterpret_cast<const sockaddr_in*>(&peer);
    return (ntohl(address->sin_addr.s_addr) >> 24) == 127;
}

void set_connection_options(const socket_handle& socket) {
    // The results of setsockopt are ignored: a refused option leaves the system default in place
    // and the connection still usable.
    const int bytes = k_socket_buffer_bytes;
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    // Each message is one small send that the peer waits for: holding it back only adds delay.
    const int on = 1;
    ::setsockopt(socket.fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

wait_result wait_readable(const socket_handle& socket, int timeout_ms) {
    if (!socket.valid()) return wait_result::failed;
    pollfd entry{socket.fd(), POLLIN, 0};
    for (;;) {
        // A negative timeout becomes 0, so the wait never blocks without end; after EINTR the wait
        // restarts with the full timeout.
        const int rc = ::poll(&entry, 1, timeout_ms < 0 ? 0 : timeout_ms);
        // An event set without POLLIN, POLLHUP or POLLERR, such as POLLNVAL alone, gives failed.
        if (rc > 0) {
            // A closed or failed connection is "readable": the receive then says which.
            return (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0 ? wait_result::readable : wait_result::failed;
        }
        if (rc == 0) return wait_result::timed_out;
        if (errno != EINTR) return wait_result::failed;
    }
}

long receive_some(const socket_handle& socket, char* buffer, std::size_t capacity) {
    if (!socket.valid()) return -1;
    for (;;) {
        // MSG_DONTWAIT makes an empty socket return -1 with EAGAIN, which callers see as an error,
        // so wait_readable should come first. A result of 0 means the peer closed, or that
        // capacity was 0.
        const ssize_t count = ::recv(socket.fd(), buffer, capacity, MSG_DONTWAIT);
        if (count >= 0) return static_cast<long>(count);
        if (errno == EINTR) continue;
        return -1;
    }
}

bool send_all(const socket_handle& socket, std::string_view bytes) {
    if (!socket.valid()) return false;
    while (!bytes.empty()) {
        // A peer that went away must fail the send, not end the program.
        const ssize_t sent = ::send(socket.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            // A full send buffer is waited out for up to 5 seconds per stall; a timeout or poll
            // failure returns false, with part of the bytes possibly sent already.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd entry{socket.fd(), POLLOUT, 0};
                if (::poll(&entry, 1, 5000) <= 0) return false;
                continue;
            }
            return false;
        }
        // A short send leaves the rest in bytes for the next pass.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

}  // namespace qv::platform::net
