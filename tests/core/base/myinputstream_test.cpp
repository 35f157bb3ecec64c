#include "core/base/myinputstream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "core/base/failure_codes.h"

namespace {

// The code thrown by op, or 0 when it returned normally.
std::uint32_t code_of(const std::function<void()>& op) {
    try {
        op();
    } catch (std::uint32_t code) {
        return code;
    }
    return 0;
}

TEST(Mybufferinputstream, ReadsBytesThenFailsAtTheEnd) {
    const char bytes[] = {'a', '\xFF', 'c'};
    mybufferinputstream s(bytes, 3);
    EXPECT_EQ(s.read_byte(), 'a');
    EXPECT_EQ(s.read_byte(), '\xFF');
    EXPECT_EQ(s.available(), 1u);
    EXPECT_EQ(s.read_byte(), 'c');
    EXPECT_EQ(code_of([&] { s.read_byte(); }), fail_end_of_data);
    EXPECT_EQ(s.position(), 3u);
    EXPECT_EQ(s.available(), 0u);
}

TEST(Mybufferinputstream, PeekDoesNotMove) {
    const char bytes[] = "xy";
    mybufferinputstream s(bytes, 2);
    EXPECT_EQ(s.peek_byte(), 'x');
    EXPECT_EQ(s.peek_byte(), 'x');
    EXPECT_EQ(s.position(), 0u);
    s.skip(1);
    EXPECT_EQ(s.peek_byte(), 'y');
}

TEST(Mybufferinputstream, ReadCopiesWhatIsLeftThenFails) {
    const char bytes[] = "0123456789";
    mybufferinputstream s(bytes, 10);
    s.skip(7);
    char out[16];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(s.read(out, 10), 3u);
    EXPECT_EQ(std::string(out, 4), "789#");
    EXPECT_EQ(code_of([&] { s.read(out, 10); }), fail_end_of_data);
    // A null destination or an empty request answers 0 even at the end.
    EXPECT_EQ(s.read(nullptr, 4), 0u);
    EXPECT_EQ(s.read(out, 0), 0u);
    s.rewind();
    EXPECT_EQ(s.read(out, 4), 4u);
    EXPECT_EQ(s.position(), 4u);
}

TEST(Mybufferinputstream, SkipStopsAtTheEnd) {
    const char bytes[] = "abcde";
    mybufferinputstream s(bytes, 5);
    s.skip(100);
    EXPECT_EQ(s.position(), s.size());
    EXPECT_EQ(code_of([&] { s.skip(1); }), fail_end_of_data);
    EXPECT_EQ(code_of([&] { s.skip(0); }), fail_end_of_data);
    s.rewind();
    s.skip(0);
    EXPECT_EQ(s.position(), 0u);
}

TEST(Mybufferinputstream, EmptyBufferOpensButHasNoData) {
    const char bytes[1] = {};
    mybufferinputstream s(bytes, 0);
    EXPECT_EQ(s.available(), 0u);
    EXPECT_EQ(code_of([&] { s.peek_byte(); }), fail_end_of_data);
    EXPECT_EQ(code_of([&] { s.rewind(); }), 0u);
}

TEST(Mybufferinputstream, WithoutABufferEverythingButResetCloseAndAvailableThrows3) {
    const char bytes[] = "abc";
    mybufferinputstream s(bytes, 3);
    s.read_byte();
    s.close();
    EXPECT_EQ(s.available(), 0u);
    EXPECT_EQ(s.position(), 0u);
    char out[4];
    const std::function<void()> ops[] = {
        [&] { s.read_byte(); },      [&] { s.peek_byte(); }, [&] { s.read(out, 1); },
        [&] { s.read(nullptr, 0); }, [&] { s.skip(1); },     [&] { s.rewind(); },
    };
    for (const auto& op : ops) EXPECT_EQ(code_of(op), fail_no_stream_buffer);
    s.reset();
    s.close();

    EXPECT_EQ(code_of([] { mybufferinputstream none(nullptr, 3); }), fail_no_stream_buffer);
    EXPECT_EQ(code_of([&] { s.open(nullptr, 1); }), fail_no_stream_buffer);
    s.open(bytes, 3);
    EXPECT_EQ(s.read_byte(), 'a');
}

TEST(Mybufferinputstream, WorksThroughTheAbstractStream) {
    const char bytes[] = "pq";
    mybufferinputstream concrete(bytes, 2);
    myinputstream& s = concrete;
    EXPECT_EQ(s.read_byte(), 'p');
    EXPECT_EQ(s.available(), 1u);
    s.rewind();
    EXPECT_EQ(s.peek_byte(), 'p');
}

}  // namespace
