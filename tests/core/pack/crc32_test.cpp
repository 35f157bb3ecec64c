#include "core/pack/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "support/codec_samples.h"

namespace {

using namespace codec_samples;

uint32_t zlib_crc(const bytes& b) { return static_cast<uint32_t>(crc32(0L, b.data(), static_cast<uInt>(b.size()))); }

TEST(Crc32, KnownValues) {
    EXPECT_EQ(crc32_update(0, nullptr, 0), 0u);
    EXPECT_EQ(crc32_update(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc32_update(0, "a", 1), 0xE8B7BE43u);
}

TEST(Crc32, AgreesWithZlibOnEverySample) {
    for (const auto& s : samples())
        EXPECT_EQ(crc32_update(0, s.data.data(), s.data.size()), zlib_crc(s.data)) << s.name;
}

// Every length 0-40 at every start offset 0-7, so both the word loop and the byte tail run unaligned.
TEST(Crc32, AgreesWithZlibOnShortUnalignedPieces) {
    const bytes b = random_bytes(64, 7);
    for (size_t start = 0; start < 8; ++start)
        for (size_t n = 0; n <= 40; ++n) {
            const bytes piece(b.begin() + start, b.begin() + start + n);
            EXPECT_EQ(crc32_update(0, piece.data(), n), zlib_crc(piece)) << start << " " << n;
        }
}

// Lengths around the 64-byte steps and 16-byte lanes of the bulk loop, at every start offset 0-15,
// so that the bulk loop, its last lanes and the byte tail all meet unaligned data.
TEST(Crc32, AgreesWithZlibAcrossBulkStepSizes) {
    const bytes b = random_bytes(512, 11);
    for (size_t start = 0; start < 16; ++start)
        for (size_t n = 48; n <= 300; ++n) {
            const bytes piece(b.begin() + start, b.begin() + start + n);
            EXPECT_EQ(crc32_update(0, piece.data(), n), zlib_crc(piece)) << start << " " << n;
        }
}

TEST(Crc32, ContinuesAcrossSplits) {
    const bytes b = qvf_text(5000, 9);
    const uint32_t whole = crc32_update(0, b.data(), b.size());
    for (size_t cut : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{4099}, b.size()})
        EXPECT_EQ(crc32_update(crc32_update(0, b.data(), cut), b.data() + cut, b.size() - cut), whole) << cut;
}

}  // namespace
