// The SVG writer's text buffer: whatever mix of pieces is appended, and however the string's room
// runs out on the way, the string ends up holding exactly what plain appending to a string makes.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "export/svg/svg_out_buffer.h"

namespace {

// Appends the same pieces to the buffer and to a plain string.
struct both {
    svg_out_buffer& buffer;
    std::string& plain;

    void view(std::string_view s) {
        buffer.append(s);
        plain.append(s);
    }
    void repeat(std::size_t n, char c) {
        buffer.append(n, c);
        plain.append(n, c);
    }
    void one(char c) {
        buffer.push_back(c);
        plain.push_back(c);
    }
};

TEST(SvgOutBuffer, PiecesOfEveryKindCrossingTheRoomReadBackAsAppendedToAString) {
    struct reserve_case {
        const char* name;
        std::size_t reserved;  // room the caller made beforehand
        std::string before;    // what the string held (the buffer clears it)
    };
    const reserve_case cases[] = {
        {"no room", 0, ""},
        {"little room", 40, "old text"},
        {"ample room", 1 << 16, std::string(500, 'x')},
    };
    for (const reserve_case& c : cases) {
        std::string target = c.before;
        target.reserve(c.reserved);
        std::string expected;
        {
            svg_out_buffer buffer(target);
            both out{buffer, expected};
            for (int i = 0; i < 700; ++i) {
                buffer.append("<text x=\"");
                expected.append("<text x=\"");
                out.view(std::to_string(i * 37));
                out.one('"');
                out.repeat(static_cast<std::size_t>(i % 5), ' ');
                // Now and then a piece longer than the buffer lengthens the string by at a time.
                if (i % 97 == 0) out.view(std::string(3000 + i, static_cast<char>('a' + i % 26)));
                const std::string digits = "0123456789";
                const char* first = digits.data() + i % 10;
                buffer.append(first, digits.data() + digits.size());
                expected.append(first, digits.data() + digits.size());
                char* at = buffer.room(4);
                at[0] = '/';
                at[1] = '>';
                buffer.commit(at + 2);
                expected.append("/>");
                ASSERT_EQ(buffer.size(), expected.size()) << c.name << " at piece " << i;
            }
            EXPECT_EQ(buffer.view(), expected) << c.name;
        }
        // Finished by going out of scope: the string holds the text and nothing after it.
        EXPECT_EQ(target, expected) << c.name;
    }
}

// Pieces are copied in wide moves that meet or overlap in the middle: every length copies exactly its
// characters, in order, and nothing around them.
TEST(SvgOutBuffer, EveryLengthOfPieceIsCopiedExactly) {
    std::string source;
    for (int i = 0; i < 200; ++i) source.push_back(static_cast<char>('!' + i % 90));
    for (const auto copy : {copy_short, svg_copy_kept}) {
        for (std::size_t n = 0; n <= 140; ++n) {
            std::string target(n + 16, '#');
            copy(target.data() + 8, source.data() + 3, n);
            EXPECT_EQ(target, std::string(8, '#') + source.substr(3, n) + std::string(8, '#')) << "length " << n;
        }
    }
}

// A piece written and taken back leaves the text as it was; what follows takes its place.
TEST(SvgOutBuffer, APieceTakenBackLeavesTheTextAsItWas) {
    std::string target;
    {
        svg_out_buffer buffer(target);
        buffer.append("<text");
        buffer.append(std::string(2000, 'x'));  // past the room the string had
        buffer.drop_back(2000);
        buffer.append(" x=\"1\">");
        EXPECT_EQ(buffer.view(), "<text x=\"1\">");
    }
    EXPECT_EQ(target, "<text x=\"1\">");
}

TEST(SvgOutBuffer, FinishingTwiceKeepsTheTextAndAnEmptyTextLeavesAnEmptyString) {
    std::string target = "stale";
    {
        svg_out_buffer buffer(target);
        buffer.append("<svg/>");
        buffer.finish();
        EXPECT_EQ(target, "<svg/>");
        buffer.finish();
    }
    EXPECT_EQ(target, "<svg/>");

    std::string empty = "stale text longer than the small-string room";
    { svg_out_buffer buffer(empty); }
    EXPECT_EQ(empty, "");
}

}  // namespace
