// TCP on the loopback interface, for the dialogue between the page-layout plug-in and the editor:
// a listening socket bound to 127.0.0.1 only, a connection to 127.0.0.1, waits that always end,
// and sends that put every byte on the wire. Nothing here reaches beyond this machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::platform::net {

// The send and receive buffers both sides give a connection.
inline constexpr int k_socket_buffer_bytes = 16384;

// Owns one socket descriptor; -1 when it holds none.
class socket_handle {
public:
    socket_handle() = default;
    explicit socket_handle(int fd) : m_fd(fd) {}
    ~socket_handle() { close(); }
    socket_handle(socket_handle&& other) noexcept : m_fd(other.release()) {}
    socket_handle& operator=(socket_handle&& other) noexcept;
    socket_handle(const socket_handle&) = delete;
    socket_handle& operator=(const socket_handle&) = delete;

    int fd() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release();
    void close();
    // Ends both directions of the connection and keeps the descriptor: a wait on it ends at once
    // and the next read finds the connection closed.
    void shutdown();

private:
    int m_fd = -1;
};

// What a socket call gave: ok, or the errno of the failing step with a sentence for the user.
struct net_result {
    int error = 0;
    std::string message;
    bool ok() const { return error == 0 && message.empty(); }
};

// A socket listening on 127.0.0.1 at `port` (backlog 5, close-on-exec, non-blocking accepts).
socket_handle listen_loopback(int port, net_result& result);
// Whether 127.0.0.1 at `port` can be bound now (nobody listens there).
bool loopback_port_free(int port);
// The next pending connection of a listening socket, or an invalid handle when none is waiting or
// the peer is not on this machine (that connection is closed at once). `peer_refused` says which.
socket_handle accept_loopback(const socket_handle& listener, bool& peer_refused);
// A connection to 127.0.0.1 at `port`; invalid when nobody accepts there.
socket_handle connect_loopback(int port, net_result& result);
// Whether the socket's peer address is a loopback address (127.0.0.0/8).
bool peer_is_loopback(const socket_handle& socket);
// Gives the connection the buffer sizes of both sides and sends small messages at once.
void set_connection_options(const socket_handle& socket);

// What a wait for data gave.
enum class wait_result { readable, timed_out, failed };
// Waits at most `timeout_ms` (0: only looks) until the socket has data or its peer closed.
wait_result wait_readable(const socket_handle& socket, int timeout_ms);

// Receives what is there, at most `capacity` bytes; the count, 0 when the peer closed, -1 on an error.
long receive_some(const socket_handle& socket, char* buffer, std::size_t capacity);
// Sends every byte (retrying short sends); false when the connection failed.
bool send_all(const socket_handle& socket, std::string_view bytes);

}  // namespace qv::platform::net
