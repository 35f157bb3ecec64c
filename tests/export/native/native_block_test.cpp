/*
 * Tests the six-bit packing of native blocks, in both the bare form and the wrapped form with its
 * substituted characters and its line breaks. It tests how extract_native_block reads payload
 * lines between the begin and end comment lines, and how long a line and how large a text it
 * honours. It also checks that an equation's text survives every form, and that damaged, foreign
 * or lying blocks are refused.
 */
#include "export/native/native_block.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/pack/packed_block.h"
#include "support/picture_fixtures.h"

namespace {

// Builds bytes from integers, so that 0x00 and 0xFF can be written where a string literal could
// not hold them.
std::string bytes_of(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

TEST(PackSixBit, Vectors) {
    const struct {
        std::string bytes;
        std::string bare;
        std::string wrapped;
    } cases[] = {
        {"abc", "HF9S", "QVF.HF9S.qvf"},
        {"ab", "HF8", "QVF.HF8.qvf"},
        {bytes_of({0xFF}), "o`", "QVF.o`.qvf"},
        {bytes_of({0x00}), "00", "QVF.00.qvf"},
        // '0' packs to the values 12 and 0: '<' and '0', and the wrapped form writes '(' for '<'.
        {"0", "<0", "QVF.(0.qvf"},
        {"", "", "QVF..qvf"},
        {"abcd", "HF9SI0", "QVF.HF9SI0.qvf"},
    };
    for (const auto& c : cases) {
        // The table shows that three bytes pack into four characters and a last group of n bytes
        // packs into n + 1. For example, "abcd" gives 4 + 2 = 6.
        EXPECT_EQ(pack_6bit(c.bytes.data(), c.bytes.size()), c.bare) << c.bare;
        EXPECT_EQ(pack_6bit_length(c.bytes.size()), c.bare.size()) << c.bare;
        const std::string wrapped = encode_native_block(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(wrapped, c.wrapped);
        // The eight extra characters are the four of "QVF." and the four of ".qvf".
        EXPECT_EQ(wrapped.size(), c.bare.size() + 8);
        EXPECT_EQ(decode_native_block(c.bare), c.bytes) << c.bare;
        EXPECT_EQ(decode_native_block(c.wrapped), c.bytes) << c.wrapped;
    }
}

TEST(PackSixBit, EveryByteRoundTripsInBothFormsAndTheWrappedFormAvoidsTheMarkupCharacters) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    // All 256 byte values are used, and the lengths 256, 255 and 254 leave last groups of 1, 0 and
    // 2 bytes.
    for (std::size_t length : {all.size(), all.size() - 1, all.size() - 2}) {
        const std::string data = all.substr(0, length);
        const std::string bare = pack_6bit(data.data(), data.size());
        // The bare characters stay within the 64 consecutive characters from '0' to 'o'.
        for (char c : bare) ASSERT_TRUE(c >= '0' && c <= 'o') << int(c);
        const std::string wrapped = encode_native_block(data.data(), data.size());
        EXPECT_EQ(wrapped.find_first_of("<>@\\"), std::string::npos);
        EXPECT_EQ(decode_native_block(bare), data);
        EXPECT_EQ(decode_native_block(wrapped), data);
    }
}

// The wrapped form is the bare one with the four substitutions, in the groups of three bytes and in
// a last group of one or two alike, whatever the byte values.
TEST(PackSixBit, TheWrappedFormIsTheBareOneWithItsSubstitutions) {
    const auto substituted = [](std::string text) {
        for (char& c : text) {
            const std::size_t k = std::string_view("<>@\\").find(c);
            if (k != std::string_view::npos) c = "()*|"[k];
        }
        return text;
    };
    for (int b = 0; b < 256; ++b) {
        std::string data;
        // The step of 97 spreads the five bytes across the values, and lengths 1 to 5 cover one
        // full group plus last groups of one and two bytes.
        for (int i = 0; i < 5; ++i) data.push_back(static_cast<char>((b + 97 * i) & 0xFF));
        for (std::size_t length = 1; length <= data.size(); ++length) {
            const std::string bare = pack_6bit(data.data(), length);
            EXPECT_EQ(encode_native_block(data.data(), length), "QVF." + substituted(bare) + ".qvf")
                << b << " " << length;
        }
    }
}

// The payload lines are the bare form cut every hundred characters, each after the line start, for
// texts ending anywhere in a line, at its end and in a last group of one or two bytes; what was in the
// text before stays.
TEST(PackSixBit, PayloadLinesAreTheBareFormCutIntoLinesOfAHundred) {
    std::string data;
    for (int i = 0; i < 400; ++i) data.push_back(static_cast<char>((31 * i + 7) & 0xFF));
    // Lengths from 0 to 400 end the text at every point of a line. For example, 400 bytes are 133
    // groups plus one byte, which is 534 characters, so six lines with 34 characters on the last.
    for (std::size_t length = 0; length <= data.size(); ++length) {
        const std::string bare = pack_6bit(data.data(), length);
        std::string expected = "kept";
        for (std::size_t i = 0; i < bare.size(); i += k_native_line_characters)
            expected.append("\r%% ").append(bare, i, k_native_line_characters);
        std::string lines = "kept";
        // The text starts with "kept" to show that lines are appended to what was already there
        // rather than replacing it.
        append_6bit_lines(lines, data.data(), length, "\r%% ");
        ASSERT_EQ(lines, expected) << length;
    }
}

TEST(PackSixBit, AWrappedBlockMayBeBrokenIntoLinesButABareOneMayNot) {
    const std::string data = "an equation's packed bytes, long enough to need several lines";
    const std::string wrapped = encode_native_block(data.data(), data.size());
    std::string broken = wrapped.substr(0, 4);
    // After the "QVF." head, every seven characters are preceded by CR LF, "%% " and a tab, and
    // decoding the wrapped form skips all of these.
    for (std::size_t i = 4; i < wrapped.size(); i += 7) broken += "\r\n%% \t" + wrapped.substr(i, 7);
    EXPECT_EQ(decode_native_block(broken), data);

    const std::string bare = pack_6bit(data.data(), data.size());
    // One CR inside the bare form changes what it decodes to.
    const std::string bare_broken = bare.substr(0, 10) + "\r" + bare.substr(10);
    EXPECT_NE(decode_native_block(bare_broken), data);
}

// One carrier text per case: what the comment lines give, or that they give nothing.
TEST(ExtractNativeBlock, LineRules) {
    const std::string a(100, 'A');
    const std::string b(30, 'B');
    const struct {
        const char* name;
        std::string text;
        bool found;
        std::string payload;
    } cases[] = {
        {"CR line ends", "x\r%%QVFDataBegin\r%% " + a + "\r%% " + b + "\r%%QVFDataEnd\r", true, a + b},
        {"CR LF line ends: the empty lines between give nothing",
         "x\r\n%%QVFDataBegin\r\n%% " + a + "\r\n%% " + b + "\r\n%%QVFDataEnd\r\n", true, a + b},
        {"LF line ends", "%%QVFDataBegin\n%% " + b + "\n%%QVFDataEnd\n", true, b},
        {"a begin line with more after it", "%%QVFDataBegin and more\r%% " + b + "\r%%QVFDataEnd\r", true, b},
        {"an indented begin line is none", " %%QVFDataBegin\r%% " + b + "\r%%QVFDataEnd\r", false, ""},
        {"the end line may end the text", "%%QVFDataBegin\r%% " + b + "\r%%QVFDataEnd", true, b},
        {"a begin line that ends the text begins nothing", "x\r%%QVFDataBegin", false, ""},
        {"no end line: no block", "%%QVFDataBegin\r%% " + b + "\r%%EndComments\r", false, ""},
        {"short lines give nothing", "%%QVFDataBegin\r%%\r%% \r%% " + b + "\r%%QVFDataEnd\r", true, b},
        {"an empty block", "%%QVFDataBegin\r%%QVFDataEnd\r", true, ""},
        {"the first begin line counts", "%%QVFDataBegin\r%% B\r%%QVFDataEnd\r%%QVFDataBegin\r%% C\r%%QVFDataEnd\r",
         true, "B"},
        {"no begin line", "%!PS-Adobe-3.0 EPSF-3.0\r%%EndComments\r", false, ""},
    };
    for (const auto& c : cases) {
        // The payload starts as "stale", so a miss has to clear it rather than leave it as it was.
        std::string payload = "stale";
        EXPECT_EQ(extract_native_block(c.text, payload), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(payload, c.payload) << c.name;
        } else {
            EXPECT_TRUE(payload.empty()) << c.name;
        }
    }
}

TEST(ExtractNativeBlock, LongLinesCountWithTheirFirst1024Characters) {
    std::string line(1500, 'x');
    // The characters cycle through 64 values, so the expected substring shows exactly which
    // positions were kept.
    for (std::size_t i = 0; i < line.size(); ++i) line[i] = static_cast<char>('0' + i % 64);
    std::string payload;
    ASSERT_TRUE(extract_native_block("%%QVFDataBegin\r" + line + "\r%%QVFDataEnd\r", payload));
    // Of the first 1024 characters, the first three take the place of the "%% " line start, which
    // leaves 1021.
    EXPECT_EQ(payload, line.substr(3, 1021));
}

TEST(ExtractNativeBlock, TextsUpTo204800BytesAreSearched) {
    const std::string block = "%%QVFDataBegin\r%% abc\r%%QVFDataEnd\r";
    std::string payload;
    // The text is padded to exactly 204800 bytes and is searched; one more byte and it is not
    // searched at all.
    std::string text = block + std::string(204800 - block.size(), ' ');
    EXPECT_TRUE(extract_native_block(text, payload));
    EXPECT_EQ(payload, "abc");
    text.push_back(' ');
    EXPECT_FALSE(extract_native_block(text, payload));
}

TEST(NativeText, QvfTextRoundTripsThroughEveryForm) {
    // The 3000 'q' characters make the text long enough to span many payload lines once packed.
    const std::string qvf = "\\INFORMATION\r{\r\\TITLE(x)\r}\r" + std::string(3000, 'q') + "\r";
    const std::optional<std::string> block = pack_native_text(qvf);
    ASSERT_TRUE(block);
    const std::string bare = pack_6bit(block->data(), block->size());
    const std::string wrapped = encode_native_block(block->data(), block->size());
    EXPECT_EQ(native_text_from_characters(bare), qvf);
    EXPECT_EQ(native_text_from_characters(wrapped), qvf);
    // The carriers that end their text with a NUL.
    EXPECT_EQ(native_text_from_characters(wrapped + std::string(1, '\0') + "tail"), qvf);
    std::string payload;
    // The bare form goes into EPS comment lines and is read back out of them before it is decoded.
    ASSERT_TRUE(extract_native_block(qv::test::eps_with_block(bare), payload));
    EXPECT_EQ(native_text_from_characters(payload), qvf);
}

TEST(NativeText, DamagedOrForeignBlocksGiveNothing) {
    const std::optional<std::string> block = pack_native_text("\\INFORMATION\r{\r}\r");
    ASSERT_TRUE(block);
    std::string wrapped = encode_native_block(block->data(), block->size());
    std::string damaged = wrapped;
    // Changing one character inside the payload makes the block unreadable.
    damaged[10] = damaged[10] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(native_text_from_characters(damaged));
    // Cutting nine characters removes the ".qvf" tail and five payload characters with it.
    EXPECT_FALSE(native_text_from_characters(wrapped.substr(0, wrapped.size() - 9)));
    EXPECT_FALSE(native_text_from_characters("QVF.not a block.qvf"));
    EXPECT_FALSE(native_text_from_characters(""));
}

// The length field of a block comes from the picture: one that claims far more than its stream
// holds is refused, and one beyond the packed block's cap is refused before anything is sized by it.
TEST(NativeText, ALyingLengthFieldIsRefused) {
    std::string block = *pack_native_text("small");
    auto set_length = [&](std::uint32_t v) {
        // The length field is four little-endian bytes starting at offset 2 of the block.
        for (int i = 0; i < 4; ++i) block[2 + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // Even the cap itself is refused here, because the stream of "small" holds far less than it
    // claims.
    set_length(packed_block_max_length);
    EXPECT_FALSE(unpack_native_block(block));
    set_length(packed_block_max_length + 1);
    EXPECT_FALSE(unpack_native_block(block));
    // The largest 32-bit value is refused along with the lengths just over the cap.
    set_length(0xFFFFFFFFu);
    EXPECT_FALSE(unpack_native_block(block));
}

}  // namespace
