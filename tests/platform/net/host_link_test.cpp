/*
 * Tests the host link: the answers that query words get, the conversion words chosen by index, and
 * a `message_channel` that reads words, decimal numbers, delimited names and fixed-length payloads
 * from a stream socket within a timeout. Most channel tests build a connected `AF_UNIX` stream
 * pair with `make_pair` and write on the peer end with `send_all`. Some writes come from a thread
 * with delays, so the bytes arrive in several segments. They then read through the channel, giving
 * a wait in milliseconds and checking the returned `channel_status`. The last test binds a real
 * loopback listener on a port from a range guarded by a `port_range_lock`, then connects, accepts
 * and checks the peer address.
 */
#include "platform/net/host_link.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/port_range_lock.h"

namespace qv::platform::net {
namespace {

// Two ends of one stream: what the peer sends, the channel reads.
struct stream_pair {
    // The writing end; the channel owns the other end of the same stream.
    socket_handle peer;
    std::unique_ptr<message_channel> channel;
};

// Uses `EXPECT_EQ` rather than `ASSERT_EQ` because gtest's fatal assertions only compile in
// functions returning void. `SOCK_CLOEXEC` keeps the descriptors out of any program this process
// starts.
stream_pair make_pair() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    stream_pair pair;
    pair.peer = socket_handle(fds[0]);
    pair.channel = std::make_unique<message_channel>(socket_handle(fds[1]));
    return pair;
}

// `bytes` is taken by value, so a sender thread holds its own copy while it sleeps.
void send_later(const socket_handle& peer, std::string bytes, int delay_ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    ASSERT_TRUE(send_all(peer, bytes));
}

// Each edition query answers with a fixed length (8, 10, 8, 6, 7). A query one character longer
// than a known word, and the empty query, both get the empty answer, so matching is exact.
TEST(HostLinkWords, EditionAnswersHaveTheLengthsBothSidesExpect) {
    const std::pair<std::string_view, std::size_t> expected[] = {
        {QV_Q_Fr_CC14, 8}, {QV_Q_From_CC, 10}, {QV_Q_From_CS6, 8}, {QV_Q_FROM_CS5, 6}, {QV_Q_FROM_CS55, 7}};
    for (const auto& [query, length] : expected) EXPECT_EQ(answer_to_query(query).size(), length) << query;
    EXPECT_EQ(answer_to_query(QV_Q_APPVERSION), "4.1");
    EXPECT_EQ(answer_to_query("QV_Q_From_CCx"), "");
    EXPECT_EQ(answer_to_query(""), "");
}

// Valid indices run from 0 to 5; -1 and 6 fall outside and give the empty word.
TEST(HostLinkWords, ConversionWordsByTargetIndex) {
    EXPECT_EQ(ConvertWordForIndex(0), QV_R_CONVERT_EPS_TO_TEX);
    EXPECT_EQ(ConvertWordForIndex(5), QV_R_CONVERT_EPS_TO_QVfWEB);
    EXPECT_EQ(ConvertWordForIndex(-1), "");
    EXPECT_EQ(ConvertWordForIndex(6), "");
}

// The two halves arrive 30 ms apart. `read_word` must keep waiting, within its 2000 ms, until the
// word is whole, rather than return the first segment. The thread is joined before the check so
// its assertion has run.
TEST(HostLinkChannel, AWordSplitAcrossSendsIsReadWhole) {
    stream_pair pair = make_pair();
    std::thread sender([&] {
        send_later(pair.peer, "QV_R_EDIT_", 0);
        send_later(pair.peer, "EQUATION", 30);
    });
    std::string word;
    EXPECT_EQ(pair.channel->read_word(2000, word), channel_status::ok);
    sender.join();
    EXPECT_EQ(word, QV_R_EDIT_EQUATION);
}

// One send carries two words. Each read must stop at the first word's end, and after the second
// read nothing is left buffered (`pending()` is 0).
TEST(HostLinkChannel, MessagesJoinedInOneSegmentAreReadOneByOne) {
    stream_pair pair = make_pair();
    // The answer to the result and the last word, sent back to back, arrive together.
    ASSERT_TRUE(send_all(pair.peer, std::string(k_word_ok) + std::string(QV_R_DISCONNECT)));
    std::string word;
    ASSERT_EQ(pair.channel->read_word(1000, word), channel_status::ok);
    EXPECT_EQ(word, k_word_ok);
    ASSERT_EQ(pair.channel->read_word(1000, word), channel_status::ok);
    EXPECT_EQ(word, QV_R_DISCONNECT);
    EXPECT_EQ(pair.channel->pending(), 0u);
}

// Each word is sent on its own fresh pair, so neither read can see the other's bytes.
TEST(HostLinkChannel, AWordThatBeginsALongerOneIsTheLongerWhenItsRestFollows) {
    {
        stream_pair pair = make_pair();
        ASSERT_TRUE(send_all(pair.peer, QV_Q_FROM_CS5));
        std::string word;
        ASSERT_EQ(pair.channel->read_word(1000, word), channel_status::ok);
        EXPECT_EQ(word, QV_Q_FROM_CS5);
    }
    stream_pair pair = make_pair();
    ASSERT_TRUE(send_all(pair.peer, QV_Q_FROM_CS55));
    std::string word;
    ASSERT_EQ(pair.channel->read_word(1000, word), channel_status::ok);
    EXPECT_EQ(word, QV_Q_FROM_CS55);
}

TEST(HostLinkChannel, BytesThatAreNoWordComeBackForTheCallerToRefuse) {
    stream_pair pair = make_pair();
    // The length 12 is given explicitly so the embedded NUL is kept. The channel hands back all 12
    // bytes as `ok`, and refusing them is left to `answer_to_query`, which gives the empty answer.
    ASSERT_TRUE(send_all(pair.peer, std::string("\x01\xff garbage\0x", 12)));
    std::string word;
    ASSERT_EQ(pair.channel->read_word(1000, word), channel_status::ok);
    EXPECT_EQ(word.size(), 12u);
    EXPECT_EQ(answer_to_query(word), "");
}

// `read_until` returns the text before the request word and leaves that word in the buffer, so the
// following `read_word` still reads it.
TEST(HostLinkChannel, TheStyleSetNameEndsWhereTheRequestWordBegins) {
    stream_pair pair = make_pair();
    ASSERT_TRUE(send_all(pair.peer, std::string("Journal A") + std::string(QV_R_APPLY_STYLESET)));
    std::string name, word;
    ASSERT_EQ(pair.channel->read_until(QV_R_APPLY_STYLESET, 1000, k_style_set_name_max_bytes, name),
              channel_status::ok);
    EXPECT_EQ(name, "Journal A");
    ASSERT_EQ(pair.channel->read_word(1000, word), channel_status::ok);
    EXPECT_EQ(word, QV_R_APPLY_STYLESET);
}

TEST(HostLinkChannel, AStyleSetNameWithoutEndIsRefusedOnceItPassesItsBound) {
    stream_pair pair = make_pair();
    // 4000 bytes with no request word; the test can only pass if `k_style_set_name_max_bytes` is
    // below 4000, so the read gives up with `too_long` instead of waiting for the rest.
    ASSERT_TRUE(send_all(pair.peer, std::string(4000, 'n')));
    std::string name;
    EXPECT_EQ(pair.channel->read_until(QV_R_APPLY_STYLESET, 1000, k_style_set_name_max_bytes, name),
              channel_status::too_long);
}

// With `k_block_max_bytes` as the bound, 131072 is accepted and 131073 is `too_long`, so the bound
// sits exactly at 131072. A number too big even for the parser (`99999999999`) is still reported
// as `too_long`, not `malformed`.
TEST(HostLinkChannel, LengthsAreBoundedBeforeAnythingIsAllocated) {
    struct row {
        std::string text;
        channel_status status;
        std::uint64_t value;
    };
    const row rows[] = {
        {"131072", channel_status::ok, 131072},
        {"11", channel_status::ok, 11},
        {"10", channel_status::ok, 10},  // the caller's lower bound
        {"131073", channel_status::too_long, 131073},
        {"2147483648", channel_status::too_long, 2147483648u},
        {"99999999999", channel_status::too_long, 0},
        {"x11", channel_status::malformed, 0},
        {"-5", channel_status::malformed, 0},
        // Decimal digits only, and nothing after them in the message.
        {"1e5", channel_status::malformed, 0},
        {"12 ", channel_status::malformed, 0},
        {"11x", channel_status::malformed, 0},
    };
    for (const row& r : rows) {
        stream_pair pair = make_pair();
        ASSERT_TRUE(send_all(pair.peer, r.text));
        std::uint64_t value = 0;
        EXPECT_EQ(pair.channel->read_number(1000, k_block_max_bytes, value), r.status) << r.text;
        // The value is checked only where the row gives one. For "2147483648" the parsed value is
        // expected even though the status is `too_long`; rows with 0 leave the value unchecked.
        if (r.status != channel_status::malformed && r.value != 0) {
            EXPECT_EQ(value, r.value) << r.text;
        }
    }
}

// Both halves are sent before the read, so they may arrive joined or apart; either way they must
// parse as 131072.
TEST(HostLinkChannel, ANumberSplitAcrossSendsIsReadWhole) {
    stream_pair pair = make_pair();
    ASSERT_TRUE(send_all(pair.peer, "131"));
    ASSERT_TRUE(send_all(pair.peer, "072"));
    std::uint64_t value = 0;
    ASSERT_EQ(pair.channel->read_number(1000, k_block_max_bytes, value), channel_status::ok);
    EXPECT_EQ(value, 131072u);
}

// 20000 bytes in 3000-byte slices 2 ms apart make seven sends, the last one 2000 bytes, followed
// by the word "OK". `read_exact` must stop at 20000 bytes so that the following `read_word` still
// finds `k_word_ok`.
TEST(HostLinkChannel, APayloadInSeveralSegmentsIsReadWholeAndNothingBeyondIt) {
    stream_pair pair = make_pair();
    const std::string payload(20000, 'p');
    std::thread sender([&] {
        for (std::size_t at = 0; at < payload.size(); at += 3000) send_later(pair.peer, payload.substr(at, 3000), 2);
        send_later(pair.peer, "OK", 1);
    });
    std::string bytes, word;
    ASSERT_EQ(pair.channel->read_exact(payload.size(), 5000, bytes), channel_status::ok);
    sender.join();
    EXPECT_EQ(bytes, payload);
    ASSERT_EQ(pair.channel->read_word(1000, word), channel_status::ok);
    EXPECT_EQ(word, k_word_ok);
}

// An idle 150 ms read must not return before about 140 ms; the 10 ms gap allows for clock
// granularity. Five buffered bytes of a word, or 5 of 100 requested bytes, still time out instead
// of returning part. Once the peer is closed, the same short read reports `closed`.
TEST(HostLinkChannel, EveryWaitEnds) {
    stream_pair pair = make_pair();
    std::string word;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(pair.channel->read_word(150, word), channel_status::timed_out);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));
    // Half a word, then silence.
    ASSERT_TRUE(send_all(pair.peer, "QV_R_"));
    EXPECT_EQ(pair.channel->read_word(150, word), channel_status::timed_out);
    std::string bytes;
    EXPECT_EQ(pair.channel->read_exact(100, 150, bytes), channel_status::timed_out);
    pair.peer.close();
    EXPECT_EQ(pair.channel->read_exact(100, 1000, bytes), channel_status::closed);
}

// The channel is built with a yield callback and, it appears, a 20 ms slice. A 200 ms wait then
// spans about ten slices, and the test asks for at least five callbacks to allow for scheduling
// slack.
TEST(HostLinkChannel, AWaitGivesControlBackBetweenSlices) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    socket_handle peer(fds[0]);
    int yields = 0;
    message_channel channel(
        socket_handle(fds[1]), [&](int) { ++yields; }, 20);
    std::string word;
    EXPECT_EQ(channel.read_word(200, word), channel_status::timed_out);
    EXPECT_GE(yields, 5);
}

// The lock is held for the whole test, so the other programs' editors do not take the port between
// the bind and the connects.
TEST(HostLinkSockets, TheListenerTakesLoopbackOnlyAndAcceptsOnePeerThere) {
    // The editors other test programs start listen in the same range of ports.
    const qv::test::port_range_lock ports;
    int port = 0;
    socket_handle listener;
    for (int p = 10025; p <= 10124 && !listener.valid(); ++p) {
        net_result result;
        listener = listen_loopback(p, result);
        // `port` is updated on every try and the loop stops once the listener is valid, so after
        // the loop it holds the bound port.
        port = p;
    }
    ASSERT_TRUE(listener.valid());
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    ASSERT_EQ(::getsockname(listener.fd(), reinterpret_cast<sockaddr*>(&bound), &size), 0);
    EXPECT_EQ(ntohl(bound.sin_addr.s_addr), INADDR_LOOPBACK);
    EXPECT_FALSE(loopback_port_free(port));

    net_result result;
    socket_handle client = connect_loopback(port, result);
    ASSERT_TRUE(client.valid()) << result.message;
    ASSERT_EQ(wait_readable(listener, 1000), wait_result::readable);
    // `refused` starts true, so the check below proves that `accept_loopback` cleared it.
    bool refused = true;
    socket_handle server = accept_loopback(listener, refused);
    ASSERT_TRUE(server.valid());
    EXPECT_FALSE(refused);
    EXPECT_TRUE(peer_is_loopback(server));
    listener.close();
    // After the listener closes, the connect fails and fills `result.message`.
    EXPECT_FALSE(connect_loopback(port, result).valid());
    EXPECT_FALSE(result.message.empty());
}

}  // namespace
}  // namespace qv::platform::net
