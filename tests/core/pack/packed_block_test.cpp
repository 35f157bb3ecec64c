#include "core/pack/packed_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/pack/crc32.h"
#include "support/codec_samples.h"

namespace {

using namespace codec_samples;

struct buffer_deleter {
    void operator()(packed_buffer* b) const { free_packed_buffer(b); }
};
using buffer_ptr = std::unique_ptr<packed_buffer, buffer_deleter>;

bytes pack(const bytes& in) {
    uint32_t size = 123;
    buffer_ptr b(pack_block(in.data(), static_cast<uint32_t>(in.size()), &size));
    EXPECT_TRUE(b);
    if (!b) return {};
    EXPECT_EQ(b->bytes[size], 0) << "spare byte";
    return bytes(b->bytes, b->bytes + size);
}

struct unpacked {
    bool ok = false;
    uint32_t size = 0;
    bytes data;  // out_size bytes plus the spare one
};

// Unpacks from an exactly sized heap copy so that the sanitizer sees any read past the block.
unpacked unpack(const bytes& block) {
    std::unique_ptr<unsigned char[]> copy(new unsigned char[block.size()]);
    std::copy(block.begin(), block.end(), copy.get());
    unpacked u;
    u.size = 77;
    buffer_ptr b(unpack_block(copy.get(), static_cast<uint32_t>(block.size()), &u.size));
    u.ok = b != nullptr;
    if (b) u.data.assign(b->bytes, b->bytes + u.size + 1);
    return u;
}

// Why a block is refused, from an exactly sized copy as above.
unpack_failure why_refused(const bytes& block) {
    std::unique_ptr<unsigned char[]> copy(new unsigned char[block.size()]);
    std::copy(block.begin(), block.end(), copy.get());
    uint32_t size = 77;
    unpack_failure failure;
    buffer_ptr b(unpack_block(copy.get(), static_cast<uint32_t>(block.size()), &size, &failure));
    EXPECT_FALSE(b);
    return failure;
}

void put_u32(bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// A block around any raw deflate stream, with chosen length field and CRC.
bytes make_block(const bytes& stream, uint32_t length_field, uint32_t crc) {
    bytes b{0x1F, 0x8B, 0, 0, 0, 0};
    put_u32(b, 2, length_field);
    b.insert(b.end(), stream.begin(), stream.end());
    b.resize(b.size() + 4);
    put_u32(b, b.size() - 4, crc);
    return b;
}

TEST(PackedBlock, EmptyInputGivesTheTwelveByteBlock) {
    const bytes block = pack({});
    EXPECT_EQ(block, (bytes{0x1F, 0x8B, 0x0A, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00}));
    const unpacked u = unpack(block);
    ASSERT_TRUE(u.ok);
    EXPECT_EQ(u.size, 10u);
    EXPECT_EQ(u.data, bytes(11, 0));
}

TEST(PackedBlock, EverySampleHasRightFieldsAndComesBackThroughZlibAndUs) {
    for (const auto& s : samples()) {
        const bytes block = pack(s.data);
        ASSERT_GE(block.size(), 12u) << s.name;
        EXPECT_EQ(block[0], 0x1F) << s.name;
        EXPECT_EQ(block[1], 0x8B) << s.name;
        EXPECT_EQ(read_u32(&block[2]), s.data.size() + 10) << s.name;
        EXPECT_EQ(read_u32(&block[block.size() - 4]), crc32(0L, s.data.data(), static_cast<uInt>(s.data.size())))
            << s.name;
        bytes z;
        size_t used = 0;
        ASSERT_TRUE(zlib_inflate_raw(block.data() + 6, block.size() - 6, z, &used)) << s.name;
        EXPECT_EQ(z, s.data) << s.name;
        EXPECT_EQ(used, block.size() - 10) << s.name << ": the CRC follows the stream directly";

        const unpacked u = unpack(block);
        ASSERT_TRUE(u.ok) << s.name;
        EXPECT_EQ(u.size, s.data.size() + 10) << s.name;
        bytes expected = s.data;
        expected.resize(s.data.size() + 11, 0);
        EXPECT_EQ(u.data, expected) << s.name << ": data, ten zero bytes and the spare byte";
    }
}

TEST(PackedBlock, SameTextTwiceGivesIdenticalBlocks) {
    const bytes text = qvf_text(30000, 31);
    EXPECT_EQ(pack(text), pack(text));
}

TEST(PackedBlock, UnpacksZlibStreamsOfEveryLevelAndStrategy) {
    const bytes text = qvf_text(70000, 32);
    const uint32_t crc = crc32_update(0, text.data(), text.size());
    for (int level = 0; level <= 9; ++level)
        for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE}) {
            const unpacked u =
                unpack(make_block(zlib_deflate_raw(text, level, strategy), uint32_t(text.size() + 10), crc));
            ASSERT_TRUE(u.ok) << level << " " << strategy;
            EXPECT_TRUE(std::equal(text.begin(), text.end(), u.data.begin())) << level << " " << strategy;
        }
}

TEST(PackedBlock, RefusesEveryCutInsideTheStreamOrTheCrc) {
    bytes in = qvf_text(2000, 33);
    const bytes noise = random_bytes(300, 34);
    in.insert(in.end(), noise.begin(), noise.end());
    const bytes block = pack(in);
    const size_t crc_at = block.size() - 4;
    for (size_t cut = 0; cut < block.size(); ++cut) {
        const bytes part(block.begin(), block.begin() + cut);
        const unpacked u = unpack(part);
        EXPECT_FALSE(u.ok) << cut;
        EXPECT_EQ(u.size, 0u) << cut;
        // Where the block is said to break lies within what is there, and a cut inside the CRC is named as such.
        const unpack_failure why = why_refused(part);
        EXPECT_LE(why.at, cut) << cut;
        if (cut < 6) {
            EXPECT_EQ(why.fault, unpack_fault::too_short) << cut;
        } else if (cut >= crc_at) {
            EXPECT_EQ(why.fault, unpack_fault::no_check_sum) << cut;
            EXPECT_EQ(why.at, crc_at) << cut;
        } else {
            EXPECT_EQ(why.fault, unpack_fault::broken_stream) << cut;
        }
    }
}

TEST(PackedBlock, IgnoresBytesAfterTheCrc) {
    const bytes in = qvf_text(5000, 35);
    bytes block = pack(in);
    block.insert(block.end(), {0x1F, 0x8B, 0xFF, 0xFF, 0xFF, 0xFF, 0x00});
    const unpacked u = unpack(block);
    ASSERT_TRUE(u.ok);
    EXPECT_EQ(u.size, in.size() + 10);
    EXPECT_TRUE(std::equal(in.begin(), in.end(), u.data.begin()));
}

TEST(PackedBlock, RefusesDamagedBlocks) {
    const bytes in = qvf_text(5000, 36);
    const bytes good = pack(in);
    const uint32_t n = static_cast<uint32_t>(in.size() + 10);
    const bytes stream(good.begin() + 6, good.end() - 4);
    const uint32_t crc = crc32_update(0, in.data(), in.size());
    ASSERT_TRUE(unpack(make_block(stream, n, crc)).ok);

    // The fault found, and where: exactly, or (damage inside the stream, found only where decoding goes wrong or at
    // the CRC) not before the damaged byte.
    struct damaged {
        const char* name;
        bytes block;
        unpack_fault fault;
        size_t at;
        bool exact = true;
    };
    bytes bad_magic = good;
    bad_magic[1] = 0x8C;
    bytes bad_first_magic = good;
    bad_first_magic[0] = 0x1E;
    bytes flipped = good;
    flipped[good.size() / 2] ^= 0x10;
    const size_t stream_end = 6 + stream.size();
    const std::vector<damaged> cases = {
        {"magic_1F_8C", bad_magic, unpack_fault::no_magic, 1},
        {"magic_1E_8B", bad_first_magic, unpack_fault::no_magic, 0},
        {"length_field_one_short", make_block(stream, n - 1, crc), unpack_fault::broken_stream, 6, false},
        {"length_field_one_long", make_block(stream, n + 1, crc), unpack_fault::wrong_length, stream_end},
        {"wrong_crc", make_block(stream, n, crc ^ 1), unpack_fault::wrong_check_sum, stream_end},
        {"stream_byte_flipped", flipped, unpack_fault::none, good.size() / 2, false},
        {"length_field_below_ten", make_block(stream, 9, crc), unpack_fault::length_field, 2},
        {"length_field_zero", make_block(stream, 0, crc), unpack_fault::length_field, 2},
        {"length_field_all_ones", make_block(stream, 0xFFFFFFFFu, crc), unpack_fault::length_field, 2},
        {"length_field_above_cap", make_block(stream, packed_block_max_length + 1, crc), unpack_fault::length_field, 2},
        {"length_field_at_cap", make_block(stream, packed_block_max_length, crc), unpack_fault::wrong_length,
         stream_end},
        {"block_type_3", make_block({0x07, 0x00}, 10, 0), unpack_fault::broken_stream, 6},
    };
    for (const auto& c : cases) {
        const unpacked u = unpack(c.block);
        EXPECT_FALSE(u.ok) << c.name;
        EXPECT_EQ(u.size, 0u) << c.name;
        const unpack_failure why = why_refused(c.block);
        if (c.fault != unpack_fault::none) {
            EXPECT_EQ(why.fault, c.fault) << c.name;
        }
        EXPECT_NE(why.fault, unpack_fault::none) << c.name;
        if (c.exact) {
            EXPECT_EQ(why.at, c.at) << c.name;
        } else {
            EXPECT_GE(why.at, c.at) << c.name;
            EXPECT_LE(why.at, c.block.size()) << c.name;
        }
    }
}

// The length field comes from outside: twelve bytes must not make us allocate or write gigabytes.
TEST(PackedBlock, HugeLengthFieldsOnTinyBlocksAreRefused) {
    for (uint32_t field : {0xFFFFFFFFu, 0xFFFFFFF6u, 0x80000000u, packed_block_max_length + 1}) {
        const unpacked u = unpack(make_block({0x03, 0x00}, field, 0));
        EXPECT_FALSE(u.ok) << field;
        EXPECT_EQ(u.size, 0u) << field;
    }
    // A stream longer than its length field claims is cut off, not written past the buffer.
    const bytes text = qvf_text(50000, 37);
    const bytes stream = zlib_deflate_raw(text, 6);
    EXPECT_FALSE(unpack(make_block(stream, 10, crc32_update(0, text.data(), text.size()))).ok);
    EXPECT_FALSE(unpack(make_block(stream, 20, crc32_update(0, text.data(), text.size()))).ok);
}

TEST(PackedBlock, RefusesInputsTooLargeToUnpackAgain) {
    const bytes small(16, 'a');
    uint32_t size = 5;
    // Only the length is looked at: the data pointer is never read.
    EXPECT_EQ(pack_block(small.data(), packed_block_max_length - 9, &size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(PackedBlock, FreeingNullDoesNothing) { free_packed_buffer(nullptr); }

}  // namespace
