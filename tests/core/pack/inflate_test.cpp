/*
 * Tests the raw-deflate decoder inflate_raw against zlib's encoder and decoder. Each decode goes
 * through inflate_bytes, which passes inflate_raw an input buffer of exactly the stream's size, an
 * output size limit and a capacity limit, and gathers the success flag, the decoded bytes, the
 * bytes consumed and the final capacity. The tests decode zlib output at every level and strategy,
 * refuse every cut of a stream, enforce the size limit, and check that output grows only with the
 * data. Hand-built streams from bit_writer, canonical_codes and dynamic_header must be accepted or
 * refused just as zlib judges them.
 */
#include "core/pack/inflate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "support/codec_samples.h"

namespace {

using namespace codec_samples;

// 2^30 bytes, the default for both limits in tests that do not exercise them.
constexpr size_t no_limit = size_t{1} << 30;

// data is filled only on success; capacity is recorded whatever the outcome.
struct decoded {
    bool ok = false;
    bytes data;
    size_t consumed = 0;
    size_t capacity = 0;
};

// Decodes from an exactly sized heap copy so that the sanitizer sees any read past the input.
decoded inflate_bytes(const bytes& stream, size_t max_size = no_limit, size_t capacity_limit = no_limit) {
    std::unique_ptr<unsigned char[]> in(new unsigned char[stream.size()]);
    std::copy(stream.begin(), stream.end(), in.get());
    inflate_output out;
    decoded d;
    // inflate_raw reports through out and through d.consumed, which it takes by reference.
    d.ok = inflate_raw(in.get(), stream.size(), max_size, capacity_limit, out, d.consumed);
    // out.bytes and out.size are read only when decoding succeeded.
    if (d.ok) d.data.assign(out.bytes, out.bytes + out.size);
    d.capacity = out.capacity;
    // The caller owns out.bytes in both outcomes and releases it with std::free.
    std::free(out.bytes);
    return d;
}

TEST(Inflate, DecodesZlibStreamsAtEveryLevelAndStrategy) {
    struct setting {
        int level, strategy;
    };
    // Ten levels with the default strategy plus four strategies at level 6: fourteen streams per
    // sample.
    std::vector<setting> settings;
    for (int level = 0; level <= 9; ++level) settings.push_back({level, Z_DEFAULT_STRATEGY});
    for (int strategy : {Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED}) settings.push_back({6, strategy});
    for (const auto& s : samples()) {
        for (const auto& st : settings) {
            bytes stream = zlib_deflate_raw(s.data, st.level, st.strategy);
            const size_t stream_size = stream.size();
            // Trailing bytes make the decoder stop at the final block, so consumed must equal the
            // stream's own length, not the input's.
            stream.insert(stream.end(), {0xDE, 0xAD, 0xBE, 0xEF});  // what follows is not the stream's
            const decoded d = inflate_bytes(stream);
            ASSERT_TRUE(d.ok) << s.name << " level " << st.level << " strategy " << st.strategy;
            EXPECT_EQ(d.data, s.data) << s.name << " level " << st.level << " strategy " << st.strategy;
            EXPECT_EQ(d.consumed, stream_size) << s.name << " level " << st.level << " strategy " << st.strategy;
        }
    }
}

TEST(Inflate, RefusesEveryCutOfAStream) {
    for (int level : {0, 1, 6}) {
        // Compressible text followed by 500 random bytes gives streams with both kinds of data;
        // level 0 gives stored blocks.
        bytes in = qvf_text(3000, 21);
        const bytes tail = random_bytes(500, 22);
        in.insert(in.end(), tail.begin(), tail.end());
        const bytes stream = zlib_deflate_raw(in, level);
        // Cuts run from 0 to size - 1, so every proper prefix, the empty one included, must fail
        // because the final block never completes.
        for (size_t cut = 0; cut < stream.size(); ++cut)
            EXPECT_FALSE(inflate_bytes(bytes(stream.begin(), stream.begin() + cut)).ok)
                << "level " << level << " cut " << cut;
    }
}

TEST(Inflate, StopsAtTheSizeLimit) {
    const bytes in = qvf_text(100000, 23);
    const bytes stream = zlib_deflate_raw(in, 6);
    // The capacity limit leaves 11 bytes of slack above the content, so only the size limit one
    // below the true length causes this failure.
    EXPECT_FALSE(inflate_bytes(stream, in.size() - 1, in.size() + 11).ok);
    const decoded d = inflate_bytes(stream, in.size(), in.size() + 11);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.data, in);
    // Growth must never pass the capacity limit.
    EXPECT_LE(d.capacity, in.size() + 11);
    // Stored data is checked against the limit too.
    const bytes stored = zlib_deflate_raw(in, 0);
    EXPECT_FALSE(inflate_bytes(stored, in.size() - 1, in.size() + 11).ok);
}

// A large permitted size must not be allocated before the data is there.
TEST(Inflate, GrowsOutputOnlyAsDataArrives) {
    const bytes small = from_string("\\B{\\C(x)}\r");
    // 64u << 20 is 64 MiB permitted for a 10-byte input, yet the capacity must stay within 256
    // KiB.
    const decoded d = inflate_bytes(zlib_deflate_raw(small, 6), 64u << 20, 64u << 20);
    ASSERT_TRUE(d.ok);
    EXPECT_LE(d.capacity, 256u * 1024);
    // 3u << 20 is 3145728 bytes, so the capacity may reach at most 6291456.
    const bytes big(3u << 20, 'x');
    const decoded b = inflate_bytes(zlib_deflate_raw(big, 6), 64u << 20, 64u << 20);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.data, big);
    EXPECT_LE(b.capacity, 2 * big.size());
}

// Hand-made streams. Huffman codes go most significant bit first; everything else LSB first.
class bit_writer {
public:
    // Writes the count low bits of v least significant first, as deflate headers, lengths and
    // extra bits are sent.
    void bits(uint32_t v, int count) {
        for (int i = 0; i < count; ++i) bit((v >> i) & 1);
    }
    // Writes a Huffman code most significant bit first.
    void code(uint32_t c, int length) {
        for (int i = length - 1; i >= 0; --i) bit((c >> i) & 1);
    }
    // Deflate's fixed literal/length code: 'a' (97) becomes 0x30 + 97 in 8 bits, and 256 becomes 0
    // in 7 bits.
    void fixed_symbol(unsigned s) {
        if (s < 144)
            code(0x30 + s, 8);
        else if (s < 256)
            code(0x190 + (s - 144), 9);
        else if (s < 280)
            code(s - 256, 7);
        else
            code(0xC0 + (s - 280), 8);
    }
    // A partial last byte is kept, its unused high bits zero.
    bytes done() {
        bytes r = out_;
        if (used_) r.push_back(acc_);
        return r;
    }

private:
    void bit(unsigned b) {
        // Bits fill each byte from its low end.
        acc_ |= static_cast<unsigned char>(b << used_);
        if (++used_ == 8) {
            out_.push_back(acc_);
            acc_ = 0;
            used_ = 0;
        }
    }
    bytes out_;
    unsigned char acc_ = 0;
    int used_ = 0;
};

// Assigns canonical Huffman codes: each length's first code is (previous first code + count of the
// previous length) << 1, and symbols of one length take consecutive codes. Four symbols of length
// 2 get next[1] = 0 and next[2] = 0, so codes 0, 1, 2, 3. count[0] is cleared so unused symbols
// shift nothing.
std::vector<uint32_t> canonical_codes(const std::vector<uint8_t>& lengths) {
    unsigned count[16] = {}, next[16] = {};
    for (auto l : lengths) count[l]++;
    count[0] = 0;
    for (unsigned len = 1, c = 0; len < 16; ++len) next[len] = c = (c + count[len - 1]) << 1;
    std::vector<uint32_t> codes(lengths.size());
    for (size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s]) codes[s] = next[lengths[s]]++;
    return codes;
}

// The order in which the 19 code-length-code lengths are sent, 3 bits each.
constexpr uint8_t cl_order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Dynamic block header sending `lit` and `dist` lengths with a complete code-length code over the
// symbols 0-15 and 18 (zero runs of 11 or more); nothing else.
void dynamic_header(bit_writer& w, bool last, const std::vector<uint8_t>& lit, const std::vector<uint8_t>& dist) {
    // Fifteen 4-bit codes (15/16) and two 5-bit codes (2/32) sum to exactly 1, so the code-length
    // code is complete.
    std::vector<uint8_t> cl(19, 0);
    for (int s = 0; s < 15; ++s) cl[s] = 4;
    cl[15] = 5;
    cl[18] = 5;
    const auto cl_codes = canonical_codes(cl);
    w.bits(last ? 1 : 0, 1);
    w.bits(2, 2);
    // HLIT is the count minus 257, HDIST the count minus 1, and HCLEN 19 - 4 sends all 19
    // code-length lengths.
    w.bits(static_cast<uint32_t>(lit.size() - 257), 5);
    w.bits(static_cast<uint32_t>(dist.size() - 1), 5);
    w.bits(19 - 4, 4);
    for (uint8_t s : cl_order) w.bits(cl[s], 3);
    std::vector<uint8_t> all(lit);
    all.insert(all.end(), dist.begin(), dist.end());
    for (size_t i = 0; i < all.size();) {
        size_t run = 0;
        while (all[i] == 0 && i + run < all.size() && all[i + run] == 0 && run < 138) ++run;
        if (run >= 11) {
            w.code(cl_codes[18], cl[18]);
            w.bits(static_cast<uint32_t>(run - 11), 7);
            i += run;
        } else {
            w.code(cl_codes[all[i]], cl[all[i]]);
            ++i;
        }
    }
}

// Returns n zero lengths with only the listed symbols set.
std::vector<uint8_t> lengths_with(size_t n, std::initializer_list<std::pair<unsigned, uint8_t>> set) {
    std::vector<uint8_t> v(n, 0);
    for (auto [s, l] : set) v[s] = l;
    return v;
}

struct crafted {
    const char* name;
    bytes stream;
    const char* expect;  // null: must be refused
};

std::vector<crafted> crafted_streams() {
    std::vector<crafted> v;
    auto add = [&](const char* name, bit_writer& w, const char* expect) { v.push_back({name, w.done(), expect}); };
    {
        // A lone one-bit distance code is allowed.
        bit_writer w;
        // Four 2-bit codes make a complete literal code. 'a', then 'b', then length 3 at distance
        // 1 copies 'b' three times: "abbbb".
        const auto lit = lengths_with(258, {{'a', 2}, {'b', 2}, {256, 2}, {257, 2}});
        const auto dist = lengths_with(1, {{0, 1}});
        dynamic_header(w, true, lit, dist);
        const auto lc = canonical_codes(lit);
        w.code(lc['a'], 2);
        w.code(lc['b'], 2);
        w.code(lc[257], 2);  // length 3
        w.code(0, 1);        // distance 1
        w.code(lc[256], 2);
        add("single_distance_code", w, "abbbb");
    }
    {
        bit_writer w;
        const auto lit = lengths_with(257, {{'a', 1}, {256, 1}});
        // 'a' (97) gets 1-bit code 0 and 256 gets code 1, so three 0 bits give "aaa" and a 1 bit
        // ends the block.
        dynamic_header(w, true, lit, lengths_with(1, {}));
        for (int i = 0; i < 3; ++i) w.code(0, 1);
        w.code(1, 1);
        add("no_distance_codes", w, "aaa");
    }
    {
        bit_writer w;
        const auto lit = lengths_with(258, {{'a', 2}, {256, 2}, {257, 2}, {'b', 2}});
        // Symbol 257 asks for a match, but the distance code has no lengths.
        dynamic_header(w, true, lit, lengths_with(1, {}));
        const auto lc = canonical_codes(lit);
        w.code(lc['a'], 2);
        w.code(lc[257], 2);
        w.code(0, 1);
        w.code(lc[256], 2);
        add("distance_without_distance_code", w, nullptr);
    }
    {
        bit_writer w;
        // Three 2-bit codes cover only 3/4 of the code space.
        dynamic_header(w, true, lengths_with(258, {{'a', 2}, {256, 2}, {257, 2}}), lengths_with(1, {{0, 1}}));
        w.bits(0, 16);
        add("incomplete_literal_code", w, nullptr);
    }
    {
        bit_writer w;
        // Three 2-bit distance codes leave the distance code incomplete with more than one code.
        dynamic_header(w, true, lengths_with(258, {{'a', 2}, {256, 2}, {257, 2}, {'b', 2}}),
                       lengths_with(3, {{0, 2}, {1, 2}, {2, 2}}));
        w.bits(0, 16);
        add("incomplete_distance_code", w, nullptr);
    }
    {
        bit_writer w;
        // Symbol 256 has no length, so the block can never end.
        dynamic_header(w, true, lengths_with(258, {{'a', 1}, {257, 1}}), lengths_with(1, {{0, 1}}));
        w.bits(0, 16);
        add("no_end_of_block_code", w, nullptr);
    }
    {
        bit_writer w;
        // One 1-bit and three 2-bit codes sum to 5/4.
        dynamic_header(w, true, lengths_with(258, {{'a', 1}, {'b', 2}, {256, 2}, {257, 2}}), lengths_with(1, {{0, 1}}));
        w.bits(0, 16);
        add("oversubscribed_literal_code", w, nullptr);
    }
    {
        bit_writer w;
        w.bits(1, 1);
        w.bits(2, 2);
        // HLIT 30 means 287 codes, above deflate's 286.
        w.bits(30, 5);  // 287 literal/length codes
        w.bits(0, 5);
        w.bits(0, 4);
        w.bits(0, 16);
        add("too_many_literal_codes", w, nullptr);
    }
    {
        bit_writer w;
        w.bits(1, 1);
        w.bits(2, 2);
        w.bits(0, 5);
        // HDIST 30 means 31 codes, above deflate's 30.
        w.bits(30, 5);  // 31 distance codes
        w.bits(0, 4);
        w.bits(0, 16);
        add("too_many_distance_codes", w, nullptr);
    }
    // Code-length codes: over-subscribed, incomplete, a repeat with nothing before it, a run too long.
    auto cl_header = [](bit_writer& w, std::vector<uint8_t> cl) {
        w.bits(1, 1);
        w.bits(2, 2);
        w.bits(0, 5);
        w.bits(0, 5);
        w.bits(19 - 4, 4);
        for (uint8_t s : cl_order) w.bits(cl[s], 3);
    };
    {
        bit_writer w;
        // Nineteen 1-bit codes are far more than one bit can hold.
        cl_header(w, std::vector<uint8_t>(19, 1));
        w.bits(0, 32);
        add("oversubscribed_code_length_code", w, nullptr);
    }
    {
        bit_writer w;
        auto cl = std::vector<uint8_t>(19, 0);
        // One 1-bit and one 2-bit code sum to 3/4.
        cl[18] = 1;
        cl[2] = 2;
        cl_header(w, cl);
        w.bits(0, 32);
        add("incomplete_code_length_code", w, nullptr);
    }
    {
        bit_writer w;
        auto cl = std::vector<uint8_t>(19, 0);
        // Four 2-bit codes are complete; symbol 16 repeats the previous length, and none has been
        // sent yet.
        cl[16] = 2;
        cl[18] = 2;
        cl[1] = 2;
        cl[0] = 2;
        cl_header(w, cl);
        const auto codes = canonical_codes(cl);
        w.code(codes[16], 2);
        w.bits(0, 32);
        add("repeat_without_previous_length", w, nullptr);
    }
    {
        bit_writer w;
        auto cl = std::vector<uint8_t>(19, 0);
        // One length, then two runs of 138 zeros, gives 277 lengths where 258 are expected.
        cl[18] = 1;
        cl[1] = 1;
        cl_header(w, cl);
        const auto codes = canonical_codes(cl);
        w.code(codes[1], 1);
        w.code(codes[18], 1);
        w.bits(127, 7);  // 138 zeros
        w.code(codes[18], 1);
        w.bits(127, 7);  // 138 more: past the 258 lengths
        w.bits(0, 32);
        add("repeat_past_the_end", w, nullptr);
    }
    {
        bit_writer w;
        w.bits(1, 1);
        // Block type 3 is reserved.
        w.bits(3, 2);
        w.bits(0, 16);
        add("block_type_3", w, nullptr);
    }
    {
        bit_writer w;
        w.bits(1, 1);
        w.bits(1, 2);
        w.fixed_symbol('a');
        // 286 has a fixed code but is no valid symbol.
        w.fixed_symbol(286);
        w.fixed_symbol(256);
        add("fixed_literal_code_286", w, nullptr);
    }
    {
        bit_writer w;
        w.bits(1, 1);
        w.bits(1, 2);
        w.fixed_symbol('a');
        w.fixed_symbol(257);
        // Fixed distance codes are 5 bits; 30 is no valid distance.
        w.code(30, 5);
        w.fixed_symbol(256);
        add("fixed_distance_code_30", w, nullptr);
    }
    {
        bit_writer w;
        w.bits(1, 1);
        w.bits(1, 2);
        w.fixed_symbol('a');
        w.fixed_symbol(257);
        // Only one byte precedes the match, so distance 2 reaches before the start.
        w.code(1, 5);  // distance 2, one byte written
        w.fixed_symbol(256);
        add("distance_too_far_back", w, nullptr);
    }
    {
        bit_writer w;
        w.bits(1, 1);
        w.bits(1, 2);
        w.fixed_symbol('a');
        w.fixed_symbol(257);
        // 'a', then length 3 at distance 1: "aaaa".
        w.code(0, 5);
        w.fixed_symbol(256);
        add("fixed_match", w, "aaaa");
    }
    // A final stored block of LEN 5, whose NLEN must be the ones' complement 0xFFFA; 0xFFFB does
    // not match.
    v.push_back({"stored_length_mismatch", {0x01, 0x05, 0x00, 0xFB, 0xFF, 'a', 'b', 'c', 'd', 'e'}, nullptr});
    v.push_back({"stored", {0x01, 0x05, 0x00, 0xFA, 0xFF, 'a', 'b', 'c', 'd', 'e'}, "abcde"});
    // One data byte short of LEN.
    v.push_back({"stored_data_cut", {0x01, 0x05, 0x00, 0xFA, 0xFF, 'a', 'b', 'c', 'd'}, nullptr});
    // An empty stored block that is not final, and no block after it.
    v.push_back({"empty_stored_then_nothing", {0x00, 0x00, 0x00, 0xFF, 0xFF}, nullptr});
    v.push_back({"no_input", {}, nullptr});
    return v;
}

TEST(Inflate, HandMadeStreamsAreJudgedLikeZlib) {
    for (const auto& c : crafted_streams()) {
        const decoded d = inflate_bytes(c.stream);
        bytes z;
        // zlib's own inflate serves as the reference verdict.
        const bool zlib_ok = zlib_inflate_raw(c.stream.data(), c.stream.size(), z);
        if (c.expect) {
            ASSERT_TRUE(d.ok) << c.name;
            EXPECT_EQ(d.data, from_string(c.expect)) << c.name;
            EXPECT_TRUE(zlib_ok) << c.name;
            EXPECT_EQ(z, d.data) << c.name;
            // An accepted stream must be consumed to its last byte.
            EXPECT_EQ(d.consumed, c.stream.size()) << c.name;
        } else {
            EXPECT_FALSE(d.ok) << c.name;
            EXPECT_FALSE(zlib_ok) << c.name;
        }
    }
}

}  // namespace
