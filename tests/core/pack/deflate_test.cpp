#include "core/pack/deflate.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/codec_samples.h"

namespace {

using namespace codec_samples;

struct collecting_sink final : mydeflate_sink {
    bytes out;
    size_t largest_piece = 0;
    size_t pieces = 0;
    void write(const unsigned char* p, size_t n) override {
        out.insert(out.end(), p, p + n);
        largest_piece = std::max(largest_piece, n);
        ++pieces;
    }
};

bytes deflate_bytes(const bytes& in) {
    collecting_sink sink;
    deflate_raw(in.data(), in.size(), sink);
    return sink.out;
}

TEST(Deflate, ZlibInflatesEverySampleBackAndUsesTheWholeStream) {
    for (const auto& s : samples()) {
        const bytes stream = deflate_bytes(s.data);
        bytes back;
        size_t used = 0;
        ASSERT_TRUE(zlib_inflate_raw(stream.data(), stream.size(), back, &used)) << s.name;
        EXPECT_EQ(back, s.data) << s.name;
        EXPECT_EQ(used, stream.size()) << s.name;
    }
}

// Same tuning as zlib level 6, so sizes stay close to it; far worse would mean a broken matcher or
// a wrong choice of block coding.
TEST(Deflate, SizeStaysCloseToZlibLevelSix) {
    for (const auto& s : samples()) {
        if (s.data.size() < 10000) continue;
        const double ours = static_cast<double>(deflate_bytes(s.data).size());
        const double theirs = static_cast<double>(zlib_deflate_raw(s.data, 6).size());
        EXPECT_LE(ours, theirs * 1.01 + 16) << s.name;
    }
}

// Where no Huffman tree is built (fixed codes, stored blocks), the level-6 encoder's decisions show
// byte for byte: lazy matching, the too-far rule for 3-byte matches, block ends and block choice.
TEST(Deflate, SameStreamAsZlibLevelSixWhereNoTreeIsBuilt) {
    for (const auto& s : samples()) {
        const std::string name = s.name;
        if (name != "empty" && name != "one_byte" && name != "short_text" && name != "random_binary" &&
            name != "repeat_beyond_window" && name != "far_trigrams" && name != "all_byte_values")
            continue;
        EXPECT_EQ(deflate_bytes(s.data), zlib_deflate_raw(s.data, 6)) << s.name;
    }
}

TEST(Deflate, IncompressibleDataCostsOnlyStoredBlockHeaders) {
    const bytes in = random_bytes(300000, 11);
    const bytes stream = deflate_bytes(in);
    // Each stored block adds five bytes; blocks hold at most 65535 bytes, usually one symbol buffer.
    EXPECT_LE(stream.size(), in.size() + 5 * (in.size() / 16000 + 2));
}

TEST(Deflate, RepeatedTextCompressesWell) {
    bytes in;
    const bytes line = from_string("\\B{\\C(x)\\S(187)}\r");
    for (int i = 0; i < 5000; ++i) in.insert(in.end(), line.begin(), line.end());
    EXPECT_LT(deflate_bytes(in).size(), in.size() / 100);
}

TEST(Deflate, SameInputSameStream) {
    const bytes in = qvf_text(50000, 12);
    EXPECT_EQ(deflate_bytes(in), deflate_bytes(in));
}

bytes deflate_in_new_thread(const bytes& in) {
    bytes out;
    std::thread([&] { out = deflate_bytes(in); }).join();
    return out;
}

// A thread keeps its encoder's tables from call to call: what it compressed before (longer,
// shorter, alike or not) must not show in the next stream.
TEST(Deflate, EarlierCallsLeaveNoTraceInTheStream) {
    const bytes text = qvf_text(20000, 21);
    const bytes fresh = deflate_in_new_thread(text);
    const bytes fresh_sample = deflate_in_new_thread(samples().back().data);
    for (const auto& s : samples()) deflate_bytes(s.data);
    EXPECT_EQ(deflate_bytes(text), fresh);
    EXPECT_EQ(deflate_bytes(qvf_text(20000, 22)), deflate_in_new_thread(qvf_text(20000, 22)));
    EXPECT_EQ(deflate_bytes(text), fresh);
    EXPECT_EQ(deflate_bytes(samples().back().data), fresh_sample);
}

// A sink that compresses something else while it receives a stream gets tables of its own.
TEST(Deflate, ASinkThatCompressesAgainGetsTheSameStreams) {
    struct nesting_sink final : mydeflate_sink {
        bytes out, inner;
        const bytes* nested = nullptr;
        void write(const unsigned char* p, size_t n) override {
            out.insert(out.end(), p, p + n);
            if (nested != nullptr && inner.empty()) inner = deflate_bytes(*nested);
        }
    };
    const bytes outer_text = qvf_text(30000, 23), inner_text = qvf_text(5000, 24);
    nesting_sink sink;
    sink.nested = &inner_text;
    deflate_raw(outer_text.data(), outer_text.size(), sink);
    EXPECT_EQ(sink.out, deflate_in_new_thread(outer_text));
    EXPECT_EQ(sink.inner, deflate_in_new_thread(inner_text));
}

TEST(Deflate, OutputArrivesInStagedPieces) {
    collecting_sink sink;
    const bytes in = qvf_text(600000, 13);
    deflate_raw(in.data(), in.size(), sink);
    EXPECT_GT(sink.pieces, 1u);
    EXPECT_LE(sink.largest_piece, deflate_stage_size);
}

}  // namespace
