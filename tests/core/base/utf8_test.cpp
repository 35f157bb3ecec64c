#include "core/base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// Writing: each form's length boundaries, and the codes without a UTF-8 form, which come out as
// U+FFFD so that what is written always reads back.
TEST(Utf8, WritesEveryFormAndReplacesWhatHasNone) {
    struct Case {
        char32_t code;
        std::string_view bytes;
    };
    const Case cases[] = {
        {0x0, std::string_view("\0", 1)},
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x2211, "\xE2\x88\x91"},
        {0xD7FF, "\xED\x9F\xBF"},
        {0xD800, "\xEF\xBF\xBD"},  // surrogates have no form
        {0xDFFF, "\xEF\xBF\xBD"},
        {0xE000, "\xEE\x80\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1D400, "\xF0\x9D\x90\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, "\xEF\xBF\xBD"},  // beyond Unicode
        {0x1FFFFF, "\xEF\xBF\xBD"},
        {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        std::string out = "x";
        utf8_append(out, c.code);
        EXPECT_EQ(out, "x" + std::string(c.bytes)) << std::hex << static_cast<unsigned>(c.code);
    }
}

// Reading: well-formed sequences give their code and length; every kind of malformed one gives 0
// and leaves the code as it was, so that each caller puts its own stand-in there.
TEST(Utf8, ReadsOnlyWellFormedSequences) {
    constexpr char32_t untouched = 0x12345;
    struct Case {
        std::string_view bytes;
        std::size_t length;
        char32_t code;
    };
    const Case cases[] = {
        {std::string_view("\0", 1), 1, 0},
        {"A", 1, 0x41},
        {"\x7F", 1, 0x7F},
        {"\xC2\x80", 2, 0x80},
        {"\xDF\xBF", 2, 0x7FF},
        {"\xE0\xA0\x80", 3, 0x800},
        {"\xED\x9F\xBF", 3, 0xD7FF},
        {"\xEE\x80\x80", 3, 0xE000},
        {"\xEF\xBF\xBF", 3, 0xFFFF},
        {"\xF0\x90\x80\x80", 4, 0x10000},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"\xE2\x88\x91tail", 3, 0x2211},  // what follows is not read
        // Overlong forms, including the two-byte NUL and slash.
        {"\xC0\x80", 0, untouched},
        {"\xC0\xAF", 0, untouched},
        {"\xC1\xBF", 0, untouched},
        {"\xE0\x80\x80", 0, untouched},
        {"\xE0\x9F\xBF", 0, untouched},
        {"\xF0\x80\x80\x80", 0, untouched},
        {"\xF0\x8F\xBF\xBF", 0, untouched},
        // Surrogates.
        {"\xED\xA0\x80", 0, untouched},
        {"\xED\xBF\xBF", 0, untouched},
        // Beyond U+10FFFF, and leads of longer forms.
        {"\xF4\x90\x80\x80", 0, untouched},
        {"\xF7\xBF\xBF\xBF", 0, untouched},
        {"\xF8\x88\x80\x80\x80", 0, untouched},
        {"\xFF", 0, untouched},
        // Truncated: at the end of the text, or cut by a byte that does not continue.
        {"\xC3", 0, untouched},
        {"\xE2\x88", 0, untouched},
        {"\xF0\x9D\x90", 0, untouched},
        {"\xC3Z", 0, untouched},
        {"\xE2\x88Z", 0, untouched},
        {"\xF0\x9D\x90Z", 0, untouched},
        // A stray continuation byte.
        {"\x80", 0, untouched},
        {"\xBF", 0, untouched},
    };
    for (const Case& c : cases) {
        char32_t code = untouched;
        EXPECT_EQ(utf8_decode(c.bytes, 0, code), c.length) << ::testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(code, c.code) << ::testing::PrintToString(std::string(c.bytes));
    }
}

// A sequence read from inside a text, and every scalar value written then read back.
TEST(Utf8, ReadsWhatItWritesAtAnyPlace) {
    char32_t code = 0;
    EXPECT_EQ(utf8_decode("ab\xC3\xA9", 2, code), 2u);
    EXPECT_EQ(code, 0xE9u);
    EXPECT_EQ(utf8_decode("ab\xC3", 2, code), 0u);
    for (char32_t c = 0; c <= utf8_last_code_point; ++c) {
        if (!utf8_is_scalar_value(c)) continue;
        std::string bytes;
        utf8_append(bytes, c);
        char32_t back = 0;
        ASSERT_EQ(utf8_decode(bytes, 0, back), bytes.size()) << std::hex << static_cast<unsigned>(c);
        ASSERT_EQ(back, c);
    }
}

TEST(Utf8, TellsContinuationBytes) {
    EXPECT_TRUE(utf8_is_continuation('\x80'));
    EXPECT_TRUE(utf8_is_continuation('\xBF'));
    EXPECT_FALSE(utf8_is_continuation('A'));
    EXPECT_FALSE(utf8_is_continuation('\xC3'));
    EXPECT_FALSE(utf8_is_continuation('\xF4'));
}

}  // namespace
