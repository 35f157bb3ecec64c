#include "export/eps/eps_native.h"

#include <gtest/gtest.h>

#include <string>

#include "export/native/native_block.h"
#include "support/picture_fixtures.h"

namespace {

using qv::test::dos_eps;
using qv::test::eps_with_block;

std::string postscript_of(const std::string& file, bool& ok) {
    memory_byte_source source(file);
    std::string text;
    ok = eps_postscript_text(source, text);
    return text;
}

TEST(EpsNative, APlainEpsIsSearchedInItsFirst102400Bytes) {
    const std::string eps = eps_with_block("HF9S");
    bool ok = false;
    EXPECT_EQ(postscript_of(eps, ok), eps);
    EXPECT_TRUE(ok);
    const std::string long_eps = eps + std::string(200000, '%');
    EXPECT_EQ(postscript_of(long_eps, ok).size(), k_eps_plain_search_bytes);
    EXPECT_TRUE(ok);
}

TEST(EpsNative, ADosBinaryEpsIsSearchedInItsPostScriptSection) {
    const std::string eps = eps_with_block("HF9S");
    bool ok = false;
    const std::string text = postscript_of(dos_eps(eps, 1000), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(text, eps);
    std::string payload;
    ASSERT_TRUE(extract_native_block(text, payload));
    EXPECT_EQ(payload, "HF9S");
    // A section longer than the search length counts with its first 204800 bytes.
    EXPECT_EQ(postscript_of(dos_eps(eps + std::string(300000, ' '), 10), ok).size(), k_eps_dos_search_bytes);
}

// The header's offset and length come from the file: a section placed beyond the file's end is
// refused instead of read from wherever they point.
TEST(EpsNative, ADosHeaderPointingOutsideTheFileIsRefused) {
    const std::string good = dos_eps(eps_with_block("HF9S"), 100);
    auto with = [&](std::size_t at, std::uint32_t value) {
        std::string file = good;
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return file;
    };
    bool ok = true;
    postscript_of(with(4, static_cast<std::uint32_t>(good.size()) + 1), ok);
    EXPECT_FALSE(ok);
    postscript_of(with(8, static_cast<std::uint32_t>(good.size())), ok);
    EXPECT_FALSE(ok);
    postscript_of(with(4, 0xFFFFFFF0u), ok);
    EXPECT_FALSE(ok);
    postscript_of(good.substr(0, 20), ok);
    EXPECT_FALSE(ok);
    // A section that ends exactly at the file's end is fine.
    EXPECT_EQ(postscript_of(with(8, static_cast<std::uint32_t>(good.size() - 132)), ok).size(), good.size() - 132);
    EXPECT_TRUE(ok);
}

}  // namespace
