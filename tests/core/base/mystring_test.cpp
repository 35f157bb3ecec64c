#include "core/base/mystring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/base/failure_codes.h"
#include "core/base/myvm.h"

namespace {

std::string bytes_of(const mystring& s) {
    return s.data() == nullptr ? std::string() : std::string(s.data(), s.length());
}

mystring from_bytes(const std::string& bytes) {
    mystring s;
    s.assign(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return s;
}

TEST(MystringHash, RunsFromLastByteToFirstWithSignedBytes) {
    struct Case {
        std::string bytes;
        std::int32_t hash;
    };
    const Case cases[] = {
        {"", 0}, {"ab", 97 + 31 * 98}, {"\xFF", -1}, {"\x80", -128}, {"a\xFF", 97 + 31 * -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(from_bytes(c.bytes).hash(), c.hash) << "bytes \"" << c.bytes << "\"";
    }
}

TEST(MystringHash, WrapsAtThirtyTwoBits) {
    // 8 x 'z' overflows int32: the product must wrap like unsigned arithmetic.
    std::uint32_t h = 0;
    for (int k = 0; k < 8; ++k) h = h * 31 + 'z';
    EXPECT_EQ(mystring("zzzzzzzz").hash(), static_cast<std::int32_t>(h));
}

TEST(MystringHash, EveryMutationInvalidatesTheCache) {
    struct Case {
        const char* name;
        std::string start;
        void (*mutate)(mystring&);
        std::string expected;
    };
    const Case cases[] = {
        {"append", "abc", [](mystring& s) { s.append('d'); }, "abcd"},
        {"set_char_at", "abc", [](mystring& s) { s.set_char_at(0, 'x'); }, "xbc"},
        {"write_at", "abc", [](mystring& s) { s.write_at(1, "Z", 1); }, "aZc"},
        {"to_lower", "ABC", [](mystring& s) { s.to_lower(); }, "abc"},
        {"insert", "abc", [](mystring& s) { s.insert(0, "x"); }, "xabc"},
        {"assign", "abc", [](mystring& s) { s = "q"; }, "q"},
        {"c_str cutting", std::string("ab\0c", 4), [](mystring& s) { s.c_str(); }, "ab"},
        {"clear", "abc", [](mystring& s) { s.clear(); }, ""},
        {"empty_keeping_buffer", "abc", [](mystring& s) { s.empty_keeping_buffer(); }, ""},
    };
    for (const auto& c : cases) {
        mystring s = from_bytes(c.start);
        const std::int32_t stale = s.hash();  // cached from here on
        c.mutate(s);
        ASSERT_EQ(bytes_of(s), c.expected) << c.name;
        ASSERT_NE(from_bytes(c.expected).hash(), stale) << c.name << ": the case cannot show a stale hash";
        EXPECT_EQ(s.hash(), from_bytes(c.expected).hash()) << c.name;
    }
}

TEST(MystringGrowth, CapacityGrowsInStepsOf32WithASpareStepOnExactMultiples) {
    struct Case {
        std::uint32_t appended;
        std::uint32_t capacity;
    };
    const Case cases[] = {{1, 32}, {31, 32}, {32, 64}, {33, 64}, {64, 96}};
    for (const auto& c : cases) {
        mystring s;
        const std::string bytes(c.appended, 'x');
        ASSERT_TRUE(s.append(bytes.data(), c.appended));
        EXPECT_EQ(s.capacity(), c.capacity) << c.appended << " bytes";
        EXPECT_EQ(s.length(), c.appended);
    }
}

// Built one byte at a time, a long string must not move once every 32 bytes: each move copies
// the whole string, so that building it would cost the square of its length.
TEST(MystringGrowth, LongStringsGrowByHalfTheirCapacityAtLeast) {
    constexpr std::uint32_t k_length = 1u << 20;
    mystring s;
    std::uint32_t growths = 0;
    std::uint32_t previous = 0;
    for (std::uint32_t i = 0; i < k_length; ++i) {
        ASSERT_TRUE(s.append(static_cast<char>('a' + i % 26)));
        if (s.capacity() == previous) continue;
        ++growths;
        // The documented steps of 32 hold while the string is short.
        if (previous < 4096) {
            ASSERT_EQ(s.capacity(), previous + 32) << "after " << i + 1 << " bytes";
        } else {
            ASSERT_GE(s.capacity(), previous + previous / 2) << "after " << i + 1 << " bytes";
        }
        ASSERT_EQ(s.capacity() % 32, 0u);
        previous = s.capacity();
    }
    EXPECT_EQ(s.length(), k_length);
    EXPECT_EQ(s.char_at(k_length - 1), static_cast<char>('a' + (k_length - 1) % 26));
    // 128 steps of 32 up to 4096, then about log1.5(256) more.
    EXPECT_LT(growths, 128u + 20u);
}

TEST(MystringGrowth, GrowthBeyondThe32BitLengthThrowsOutOfMemory) {
    mystring s("abc");
    EXPECT_THROW(
        try { s.reserve(std::numeric_limits<std::uint32_t>::max()); } catch (std::uint32_t code) {
            EXPECT_EQ(code, fail_out_of_memory);
            throw;
        },
        std::uint32_t);
    // Fits the length but the rounded-up capacity would not.
    EXPECT_THROW(s.reserve(std::numeric_limits<std::uint32_t>::max() - 3), std::uint32_t);
    EXPECT_THROW(s.write_at(std::numeric_limits<std::uint32_t>::max(), "xy", 2), std::uint32_t);
    EXPECT_EQ(bytes_of(s), "abc");
    EXPECT_EQ(s.capacity(), 32u);
}

TEST(MystringCStr, EmptyStringsGiveASharedEmptyText) {
    mystring never;
    const char* a = never.c_str();
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a, "");
    mystring cleared("x");
    cleared.clear();
    EXPECT_EQ(cleared.c_str(), a);
}

TEST(MystringCStr, EmbeddedZeroCutsTheLength) {
    mystring s = from_bytes(std::string("ab\0c", 4));
    ASSERT_EQ(s.length(), 4u);
    EXPECT_STREQ(s.c_str(), "ab");
    EXPECT_EQ(s.length(), 2u);
    // The byte after the cut is stale; c_str must terminate again after a short append.
    s.append('x');
    EXPECT_STREQ(s.c_str(), "abx");
}

TEST(MystringAssign, AssignmentsCopyClearAndSurviveAliasing) {
    mystring s("hello");
    mystring& same = s;  // through a reference, as aliasing reaches it in real code
    s = same;
    EXPECT_EQ(bytes_of(s), "hello");

    s.assign(s.data() + 1, 3);  // source inside the string being replaced
    EXPECT_EQ(bytes_of(s), "ell");

    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s.data(), nullptr);
    EXPECT_EQ(s.capacity(), 0u);

    mystring empty;
    s = "x";
    s = empty;
    EXPECT_EQ(s.data(), nullptr);

    mystring copy(s = "abc");
    copy.set_char_at(0, 'z');
    EXPECT_EQ(bytes_of(s), "abc");  // the copy has its own buffer
    EXPECT_EQ(bytes_of(copy), "zbc");

    s.assign("abc", 0);
    EXPECT_EQ(s.length(), 0u);
}

TEST(MystringReuse, AStringEmptiedKeepingItsBufferRefillsInPlace) {
    mystring s("a first argument");
    const char* block = s.data();
    const std::uint32_t room = s.capacity();
    s.empty_keeping_buffer();
    EXPECT_TRUE(s.empty());
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.capacity(), room);
    s.append("second", 6);
    EXPECT_EQ(s.data(), block);
    EXPECT_EQ(bytes_of(s), "second");
}

TEST(MystringReuse, ShortBlocksTakenAgainCarryNothingOfTheirLastString) {
    // Short strings dropped hand their blocks on to the next short strings: a gap written past the
    // end must still read as zero bytes, and each string keeps its own bytes.
    for (int round = 0; round < 3; ++round) {
        {
            std::vector<mystring> dropped(40, mystring("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"));
        }
        std::vector<mystring> fresh(40);
        for (std::size_t k = 0; k < fresh.size(); ++k) {
            ASSERT_TRUE(fresh[k].write_at(4, "y", 1));
            ASSERT_EQ(bytes_of(fresh[k]), std::string("\0\0\0\0y", 5)) << k;
            fresh[k].set_char_at(0, static_cast<char>('a' + k % 26));
        }
        for (std::size_t k = 0; k < fresh.size(); ++k) EXPECT_EQ(fresh[k].char_at(0), static_cast<char>('a' + k % 26));
        // A short string's block handed to a caller is an ordinary heap block.
        std::uint32_t length = 0;
        char* detached = fresh[0].detach(length);
        ASSERT_NE(detached, nullptr);
        EXPECT_EQ(length, 5u);
        the_vm.free(detached);
    }
}

TEST(MystringAppend, AppendsEveryKindOfSource) {
    mystring s;
    EXPECT_TRUE(s.append(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(s.append("ignored", 0));
    EXPECT_EQ(s.data(), nullptr);

    s.append("ab");
    s += 'c';
    s += "d";
    s.append(mystring("e"));
    s.append_int(-42);
    s.append_uint(4294967295u);
    s.append_int(std::numeric_limits<int>::min());
    EXPECT_EQ(bytes_of(s), "abcde-424294967295-2147483648");
}

TEST(MystringAppend, AppendingItselfAcrossGrowthKeepsTheBytes) {
    mystring s(std::string(30, 'a').c_str());
    s.append('b');
    s.append(s);  // 62 bytes: forces the buffer to move
    std::string expected = std::string(30, 'a') + "b";
    expected += expected;
    EXPECT_EQ(bytes_of(s), expected);
}

TEST(MystringAccess, OutOfRangeReadsAnswerZeroAndWritesFalse) {
    mystring s("abc");
    EXPECT_EQ(s.char_at(2), 'c');
    EXPECT_EQ(s.at(3), '\0');
    EXPECT_EQ(mystring().char_at(0), '\0');
    EXPECT_FALSE(s.set_char_at(3, 'x'));
    EXPECT_FALSE(mystring().set_char_at(0, 'x'));
    EXPECT_TRUE(s.set_char_at(1, 'B'));
    EXPECT_EQ(bytes_of(s), "aBc");
}

TEST(MystringWriteAt, GapBetweenOldEndAndIndexIsZero) {
    mystring s;
    s = "abc";
    ASSERT_TRUE(s.write_at(5, "xy", 2));
    EXPECT_EQ(s.length(), 7u);
    EXPECT_EQ(bytes_of(s), std::string("abc\0\0xy", 7));

    EXPECT_TRUE(s.write_at(0, "Q", 1));
    EXPECT_EQ(s.length(), 7u);
    EXPECT_EQ(s.char_at(0), 'Q');
    EXPECT_FALSE(s.write_at(0, nullptr, 1));
    EXPECT_FALSE(s.write_at(0, "x", 0));
}

// The room past the end may hold bytes of an earlier, longer text: a gap written over them still
// reads as zero bytes, whether the buffer grows or not.
TEST(MystringWriteAt, GapOverBytesOnceHeldIsZero) {
    struct gap_case {
        const char* name;
        std::uint32_t at;
        const char* text;
        std::string expected;
    };
    const gap_case cases[] = {
        {"within the room", 5, "x", std::string("ab\0\0\0x", 6)},
        {"past the room", 40, "yz", std::string("ab") + std::string(38, '\0') + "yz"},
    };
    for (const gap_case& c : cases) {
        mystring s("abcdefghijklmnopqrstuvwxyz");
        ASSERT_TRUE(s.assign("ab", 2));
        ASSERT_TRUE(s.write_at(c.at, c.text, static_cast<std::uint32_t>(std::strlen(c.text))));
        EXPECT_EQ(bytes_of(s), c.expected) << c.name;
        mystring emptied("abcdefghijklmnopqrstuvwxyz");
        emptied.empty_keeping_buffer();
        ASSERT_TRUE(emptied.append("ab", 2));
        ASSERT_TRUE(emptied.write_at(c.at, c.text, static_cast<std::uint32_t>(std::strlen(c.text))));
        EXPECT_EQ(bytes_of(emptied), c.expected) << c.name << ", emptied";
    }
}

TEST(MystringWriteAt, GrowsAcrossTheCapacityBoundary) {
    mystring s(std::string(30, 'a').c_str());
    ASSERT_TRUE(s.write_at(28, "0123456789", 10));
    EXPECT_EQ(s.length(), 38u);
    EXPECT_EQ(s.capacity(), 64u);
    EXPECT_EQ(bytes_of(s), std::string(28, 'a') + "0123456789");
}

TEST(MystringInsert, InsertsAtBothEndsAndRefusesBadArguments) {
    mystring s("ace");
    EXPECT_TRUE(s.insert(1, "b"));
    EXPECT_TRUE(s.insert(3, "d"));
    EXPECT_TRUE(s.insert(5, "f"));
    EXPECT_TRUE(s.insert(0, ">"));
    EXPECT_EQ(bytes_of(s), ">abcdef");
    EXPECT_FALSE(s.insert(8, "x"));
    EXPECT_FALSE(s.insert(0, nullptr));
    EXPECT_EQ(bytes_of(s), ">abcdef");

    // Inserting a part of itself, read before the bytes move.
    s.insert(0, s.c_str() + 4);
    EXPECT_EQ(bytes_of(s), "def>abcdef");
}

TEST(MystringInsert, ActsLikeCStrOnAnEmbeddedZero) {
    mystring s = from_bytes(std::string("ab\0cd", 5));
    EXPECT_TRUE(s.insert(0, "x"));
    EXPECT_EQ(bytes_of(s), "xab");
}

TEST(MystringSubstring, ClampsToTheLengthAndClearsTheOutput) {
    struct Case {
        std::uint32_t from, to;
        std::string expected;
    };
    const Case cases[] = {{2, 10, "cd"}, {3, 3, ""}, {0, 4, "abcd"}, {1, 3, "bc"}, {3, 1, ""}, {9, 12, ""}};
    const mystring s("abcd");
    for (const auto& c : cases) {
        mystring out("stale");
        s.substring(c.from, c.to, out);
        EXPECT_EQ(bytes_of(out), c.expected) << c.from << ".." << c.to;
    }
    mystring self("abcd");
    self.substring(1, 3, self);
    EXPECT_EQ(bytes_of(self), "bc");
}

TEST(MystringFind, KnuthMorrisPrattFindsTheFirstMatch) {
    struct Case {
        std::string subject, pattern;
        int pos;
    };
    const Case cases[] = {
        {"aaab", "aab", 1},
        {"", "b", -1},
        {"abc", "", -1},
        {"abcabcabd", "abcabd", 3},
        {"abababca", "ababca", 2},
        {"xyz", "xyzz", -1},
        {"mississippi", "issip", 4},
        {"aaaa", "a", 0},
        {"abc", "abd", -1},
        {std::string("a\0b\xFF", 4), std::string("\0b\xFF", 3), 1},
    };
    for (const auto& c : cases) {
        const mystring s = from_bytes(c.subject);
        int pos = 99;
        const bool found = s.find(c.pattern.data(), static_cast<std::uint32_t>(c.pattern.size()), pos);
        EXPECT_EQ(pos, c.pos) << c.pattern << " in " << c.subject;
        EXPECT_EQ(found, c.pos >= 0);
        // Cross-check with the standard library's search.
        if (!c.pattern.empty() && !c.subject.empty()) {
            const auto expected = c.subject.find(c.pattern);
            EXPECT_EQ(pos, expected == std::string::npos ? -1 : static_cast<int>(expected));
        }
    }
}

TEST(MystringFind, AgreesWithStdOnGeneratedStrings) {
    // Two-letter alphabets exercise the failure table much harder than natural text.
    std::uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 400; ++round) {
        std::string subject, pattern;
        const auto sn = next() % 40, pn = 1 + next() % 6;
        for (std::uint32_t k = 0; k < sn; ++k) subject += static_cast<char>('a' + next() % 2);
        for (std::uint32_t k = 0; k < pn; ++k) pattern += static_cast<char>('a' + next() % 2);
        int pos = 0;
        from_bytes(subject).find(pattern.data(), static_cast<std::uint32_t>(pattern.size()), pos);
        const auto expected = subject.find(pattern);
        ASSERT_EQ(pos, expected == std::string::npos ? -1 : static_cast<int>(expected)) << pattern << " in " << subject;
    }
}

TEST(MystringToLower, LowersAsciiOnly) {
    mystring s = from_bytes("AbZ@[\xC4\xD6");
    s.to_lower();
    EXPECT_EQ(bytes_of(s), "abz@[\xC4\xD6");
}

TEST(MystringCopyTo, TerminatesOnlyWhenThereIsRoomLeft) {
    struct Case {
        std::string text;
        std::uint32_t n;
        std::string written;  // bytes expected in the destination, the rest stays '#'
    };
    const Case cases[] = {
        {"abc", 3, "abc"}, {"ab", 3, std::string("ab\0", 3)}, {"abcdef", 2, "ab"}, {"", 3, std::string("\0", 1)},
        {"abc", 0, ""},  // no room: nothing written
    };
    for (const auto& c : cases) {
        char dst[8];
        std::memset(dst, '#', sizeof dst);
        from_bytes(c.text).copy_to(dst, c.n);
        EXPECT_EQ(std::string(dst, c.written.size()), c.written) << c.text << " into " << c.n;
        EXPECT_EQ(dst[c.written.size()], '#') << c.text << " into " << c.n;
    }
    mystring("abc").copy_to(nullptr, 3);  // must not crash
}

TEST(MystringDetach, HandsTheTerminatedBufferOver) {
    mystring s = from_bytes(std::string("ab\0c", 4));
    std::uint32_t len = 0;
    char* buffer = s.detach(len);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(len, 4u);
    EXPECT_EQ(std::string(buffer, 5), std::string("ab\0c\0", 5));
    EXPECT_EQ(s.data(), nullptr);
    EXPECT_EQ(s.length(), 0u);
    EXPECT_EQ(s.capacity(), 0u);
    the_vm.free(buffer);

    mystring never;
    len = 7;
    EXPECT_EQ(never.detach(len), nullptr);
    EXPECT_EQ(len, 0u);
}

TEST(MystringCompare, OrdersByUnsignedBytesThenLength) {
    struct Case {
        std::string a, b;
        int result;
    };
    const Case cases[] = {
        {"ab", "abc", -1}, {"b", "abc", 1},  {"abc", "abc", 0}, {"", "", 0},
        {"", "a", -1},     {"\x80", "z", 1}, {"z", "\xFF", -1}, {std::string("a\0", 2), "a", 1},
    };
    for (const auto& c : cases) {
        const mystring a = from_bytes(c.a), b = from_bytes(c.b);
        EXPECT_EQ(mystring_compare(a, b), c.result) << c.a << " vs " << c.b;
        EXPECT_EQ(mystring_compare(b, a), -c.result);
        EXPECT_EQ(mystring_equal(a, b), c.result == 0);
        EXPECT_EQ(mystring_not_equal(a, b), c.result != 0);
        EXPECT_EQ(mystring_less(a, b), c.result < 0);
        EXPECT_EQ(mystring_greater(a, b), c.result > 0);
    }
    EXPECT_TRUE(mystring_equal_cstr(mystring(), nullptr));
    EXPECT_TRUE(mystring_equal_cstr(mystring("ab"), "ab"));
    EXPECT_TRUE(mystring_not_equal_cstr(mystring("ab"), "abc"));
    EXPECT_FALSE(mystring_not_equal_cstr(mystring(""), nullptr));
}

TEST(MystringKinds, ClassNamesAndEquality) {
    const mystring s("abc");
    EXPECT_TRUE(s.is_kind_of("mystring"));
    EXPECT_TRUE(s.is_kind_of("myhash"));
    EXPECT_TRUE(s.is_kind_of("myobj"));
    EXPECT_FALSE(s.is_kind_of("mypoint"));
    EXPECT_FALSE(s.is_kind_of(nullptr));
    EXPECT_FALSE(s.is_kind_of(""));

    const mystring same("abc"), other("abd");
    EXPECT_TRUE(s.equals(&same));
    EXPECT_FALSE(s.equals(&other));
    EXPECT_FALSE(s.equals(nullptr));
}

// A hashed object that is not a string: equality with a string must be refused by kind.
class tagged : public myhash {
public:
    bool equals(const myobj* other) const override { return other == this; }
    std::int32_t hash() const override { return 0; }
};

TEST(MystringKinds, ObjectsOfOtherKindsAreNeverEqual) {
    const tagged t;
    EXPECT_TRUE(t.is_kind_of("myhash"));
    EXPECT_TRUE(t.is_kind_of("myobj"));
    EXPECT_FALSE(t.is_kind_of("mystring"));
    EXPECT_FALSE(mystring("").equals(&t));
}

}  // namespace

namespace {

// Frozen strings are never destroyed: each test's is made once and kept for good (a static holds
// it), as the tables' are.
mystring& frozen_text(const char* text) {
    auto* s = new mystring;
    s->assign(text);
    s->freeze();
    return *s;
}

}  // namespace

TEST(MystringFrozen, CopiesShareTheBytesUntilTheyChangeAndThenAnswerAsOwnCopiesWould) {
    struct Case {
        const char* what;
        void (*change)(mystring&);
    };
    static const Case cases[] = {
        {"append", [](mystring& s) { s.append(" Bold", 5); }},
        {"append a byte", [](mystring& s) { s.append('!'); }},
        {"append a number", [](mystring& s) { s.append_int(-12); }},
        {"assign", [](mystring& s) { s.assign("Arial"); }},
        {"assign a piece of itself", [](mystring& s) { s.assign(s.data() + 6, 3); }},
        {"append a piece of itself", [](mystring& s) { s.append(s.data(), 5); }},
        {"set a byte", [](mystring& s) { s.set_char_at(0, 'L'); }},
        {"write within", [](mystring& s) { s.write_at(1, "IM", 2); }},
        {"write past the end", [](mystring& s) { s.write_at(14, "an Std", 6); }},
        {"insert", [](mystring& s) { s.insert(0, "QV "); }},
        {"insert nothing", [](mystring& s) { s.insert(3, ""); }},
        {"lower", [](mystring& s) { s.to_lower(); }},
        {"reserve", [](mystring& s) { s.reserve(100); }},
        {"empty keeping the buffer", [](mystring& s) { s.empty_keeping_buffer(); }},
        {"clear", [](mystring& s) { s.clear(); }},
        {"take an own string", [](mystring& s) { s = mystring("Symbol"); }},
        {"terminate", [](mystring& s) { s.c_str(); }},
        {"substring into itself", [](mystring& s) { s.substring(2, 7, s); }},
    };
    static const mystring& frozen = frozen_text("Times New Roman");
    const char* const shared_bytes = frozen.data();
    for (const Case& c : cases) {
        mystring own("Times New Roman");
        c.change(own);
        mystring copy(frozen);
        mystring other;
        other = frozen;
        EXPECT_EQ(copy.data(), shared_bytes) << c.what;
        EXPECT_EQ(other.data(), shared_bytes) << c.what;
        c.change(copy);
        EXPECT_EQ(bytes_of(copy), bytes_of(own)) << c.what;
        EXPECT_EQ(copy.hash(), own.hash()) << c.what;
        copy.append('+');
        EXPECT_EQ(bytes_of(copy), bytes_of(own) + "+") << c.what;
        // The frozen bytes and every other copy are untouched.
        EXPECT_EQ(frozen.data(), shared_bytes) << c.what;
        EXPECT_EQ(bytes_of(frozen), "Times New Roman") << c.what;
        EXPECT_EQ(bytes_of(other), "Times New Roman") << c.what;
        EXPECT_EQ(std::strlen(shared_bytes), 15u) << c.what;
    }
}

TEST(MystringFrozen, DetachingACopyHandsOverABufferOfItsOwn) {
    static const mystring& frozen = frozen_text("Symbol");
    mystring copy(frozen);
    std::uint32_t length = 0;
    char* buffer = copy.detach(length);
    ASSERT_NE(buffer, nullptr);
    EXPECT_NE(buffer, frozen.data());
    EXPECT_EQ(std::string(buffer, length), "Symbol");
    EXPECT_EQ(buffer[length], '\0');
    the_vm.free(buffer);
    EXPECT_EQ(bytes_of(frozen), "Symbol");
}

TEST(MystringFrozen, FreezingCutsAtAZeroByteAndLeavesEmptyStringsAlone) {
    static mystring* const cut = [] {
        auto* s = new mystring;
        s->assign("Courier\0New", 11);
        s->freeze();
        return s;
    }();
    EXPECT_EQ(bytes_of(*cut), "Courier");
    EXPECT_TRUE(cut->shares_bytes());
    const mystring copy(*cut);
    EXPECT_EQ(copy.data(), cut->data());
    EXPECT_STREQ(mystring(copy).c_str(), "Courier");

    mystring empty;
    empty.freeze();
    EXPECT_FALSE(empty.shares_bytes());
    mystring emptied("x");
    emptied.empty_keeping_buffer();
    emptied.freeze();
    EXPECT_FALSE(emptied.shares_bytes());
}

TEST(MystringFrozen, CopiesOfOwnStringsNeverShare) {
    const mystring own("Times New Roman");
    mystring copy(own);
    mystring assigned;
    assigned = own;
    EXPECT_FALSE(copy.shares_bytes());
    EXPECT_FALSE(assigned.shares_bytes());
    EXPECT_NE(copy.data(), own.data());
    EXPECT_NE(assigned.data(), own.data());
}
