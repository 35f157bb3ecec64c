// Native data placed in pictures by the writers, and found again by the finders.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

#include "export/native/native_block.h"
#include "export/raster/raster_native.h"
#include "support/picture_fixtures.h"

namespace {

using namespace qv::test;

using embedder = bool (*)(std::string_view, std::string_view, std::string&);
using finder = bool (*)(byte_source&, std::string&);

// Wraps the file bytes in an in-memory source so the finder reads them the same way it would read
// a file.
bool find(finder f, const std::string& file, std::string& data) {
    memory_byte_source source(file);
    return f(source, data);
}

// Data of several lengths around the GIF sub-block size.
std::string data_of(std::size_t n) {
    // The data starts with a four-character prefix and is padded with a repeating run of 64
    // characters, then cut to n; n = 8 gives the prefix followed by 0123.
    std::string data = "QVF.";
    for (std::size_t i = 0; data.size() < n; ++i) data.push_back(static_cast<char>('0' + i % 64));
    data.resize(n);
    return data;
}

TEST(RasterEmbed, EachCarrierGivesBackWhatWasPlaced) {
    struct row {
        const char* name;
        std::string source;
        embedder embed;
        finder find_it;
        std::string tail;  // what the finder gives after the data
    };
    // The JPEG finder returns the carrier's closing zero byte after the data, while the other
    // finders return exactly the data.
    const row cases[] = {
        {"bmp", bmp_with_trailer(""), embed_native_bmp, extract_native_bmp, ""},
        {"jpeg", jpeg_with_comment("plain"), embed_native_jpeg, extract_native_jpeg, std::string(1, '\0')},
        {"gif", plain_gif(), embed_native_gif, extract_native_gif, ""},
        {"png", plain_png(), embed_native_png, extract_native_png, ""},
    };
    for (const row& c : cases) {
        // Lengths on each side of one and two 255-byte GIF sub-blocks, and one that needs many.
        for (std::size_t n : {8u, 254u, 255u, 256u, 510u, 511u, 3000u}) {
            SCOPED_TRACE(testing::Message() << c.name << " " << n);
            const std::string data = data_of(n);
            std::string picture;
            ASSERT_TRUE(c.embed(c.source, data, picture));
            std::string found;
            ASSERT_TRUE(find(c.find_it, picture, found));
            EXPECT_EQ(found, data + c.tail);
        }
    }
}

// The GIF extension is well formed: sub-blocks of 255 bytes but the last, ended by the source's
// block terminator, the trailer last.
TEST(RasterEmbed, GifDataComesIn255ByteSubBlocks) {
    const std::string source = plain_gif();
    const std::string data = data_of(600);
    std::string gif;
    ASSERT_TRUE(embed_native_gif(source, data, gif));
    // Skips the 11-byte application identifier to land on the first sub-block length byte.
    std::size_t at = gif.find("QuorveliQVF") + 11;
    std::vector<int> sizes;
    // A zero length byte is the block terminator that ends the walk.
    while (gif[at] != 0) {
        sizes.push_back(static_cast<unsigned char>(gif[at]));
        at += 1 + sizes.back();
    }
    // 600 bytes split as 255 + 255 + 90.
    EXPECT_EQ(sizes, (std::vector<int>{255, 255, 90}));
    EXPECT_EQ(gif.substr(at), std::string("\0\x3B", 2));
    // 618 bytes are added: the 11-byte identifier, three sub-block length bytes, the 600 data
    // bytes and 4 bytes of extension framing.
    EXPECT_EQ(gif.size(), source.size() + 4 + 11 + 3 + 600);
    // A source that does not end with a terminator and the trailer cannot take the extension.
    std::string out;
    EXPECT_FALSE(embed_native_gif("GIF89a", data, out));
}

TEST(RasterEmbed, JpegDataLongerThanOneCommentSegmentIsRefused) {
    const std::string source = jpeg_with_comment("plain");
    std::string jpeg;
    // Data of exactly the maximum fills the comment segment, so its two length bytes, just before
    // the signature, are both 0xFF.
    EXPECT_TRUE(embed_native_jpeg(source, std::string(k_jpeg_native_max_data, 'a'), jpeg));
    const std::size_t length_at = jpeg.find("Quorvelix") - 2;
    EXPECT_EQ(static_cast<unsigned char>(jpeg[length_at]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[length_at + 1]), 0xFF);
    // One byte more is refused and leaves the output empty.
    EXPECT_FALSE(embed_native_jpeg(source, std::string(k_jpeg_native_max_data + 1, 'a'), jpeg));
    EXPECT_TRUE(jpeg.empty());
}

TEST(RasterEmbed, ThePngChunkHasItsLengthAndCrc) {
    const std::string data = data_of(100);
    std::string png;
    ASSERT_TRUE(embed_native_png(plain_png(), data, png));
    const std::size_t type = png.find("tEXtQuorvelix");
    ASSERT_NE(type, std::string::npos);
    const auto* p = reinterpret_cast<const unsigned char*>(png.data());
    // 110 = 100 bytes of data plus the 9-character keyword and its zero separator.
    EXPECT_EQ((p[type - 4] << 24 | p[type - 3] << 16 | p[type - 2] << 8 | p[type - 1]), 110);
    // The chunk CRC covers the type and data but not the length.
    const uLong crc = crc32(0, p + type, 4 + 110);
    const std::size_t crc_at = type + 4 + 110;
    const uLong stored = static_cast<uLong>(p[crc_at]) << 24 | static_cast<uLong>(p[crc_at + 1]) << 16 |
                         static_cast<uLong>(p[crc_at + 2]) << 8 | p[crc_at + 3];
    EXPECT_EQ(stored, crc);
    // IEND is the last chunk, and the final 8 bytes are its type and CRC.
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
}

}  // namespace
