/*
 * Checks the finders that recover native data from PNG, JPEG, GIF and BMP files, and the byte
 * sources they read through. Fixture helpers build pictures with the carrier in place, and each
 * picture is wrapped in a memory source and passed to a finder. The finder fills the output string
 * and returns whether it found valid data. Other tests corrupt length fields, insert stray
 * signatures or make trailers oversize to show where finders refuse. The last two check signature
 * search across read windows and a source backed by a real file.
 */
#include "export/raster/raster_native.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "export/native/native_block.h"
#include "support/picture_fixtures.h"

namespace {

using namespace qv::test;

// Short native text shared by the carriers; each finder must give it back byte for byte.
const std::string k_data = "QVF.some wrapped characters.qvf";

bool find(bool (*finder)(byte_source&, std::string&), const std::string& file, std::string& data) {
    memory_byte_source source(file);
    return finder(source, data);
}

TEST(RasterNative, EachCarrierGivesItsData) {
    std::string data;
    // libpng's text chunk, after the image data.
    ASSERT_TRUE(find(extract_native_png, png_with_text("Quorvelix", k_data), data));
    EXPECT_EQ(data, k_data);
    // libjpeg's comment segment holds the signature, the data and the carrier's closing 00.
    ASSERT_TRUE(find(extract_native_jpeg, jpeg_with_comment("Quorvelix" + k_data + std::string(1, '\0')), data));
    EXPECT_EQ(data, k_data + std::string(1, '\0'));
    // The GIF data runs up to the file's last byte: the carrier's data and the block terminator.
    ASSERT_TRUE(find(extract_native_gif, gif_with_application_data("QuorveliQVF", k_data), data));
    EXPECT_EQ(data, k_data + std::string(1, '\0'));
    ASSERT_TRUE(find(extract_native_bmp, bmp_with_trailer("QuorveliQVF " + k_data), data));
    EXPECT_EQ(data, k_data);
}

TEST(RasterNative, PicturesWithoutTheCarrierGiveNothing) {
    // The output starts non-empty to show that a finder clears it when it finds nothing.
    std::string data = "stale";
    EXPECT_FALSE(find(extract_native_png, plain_png(), data));
    EXPECT_TRUE(data.empty());
    EXPECT_FALSE(find(extract_native_png, png_with_text("Comment", k_data), data));
    EXPECT_FALSE(find(extract_native_jpeg, jpeg_with_comment("another program's comment"), data));
    EXPECT_FALSE(find(extract_native_gif, plain_gif(), data));
    // A well-formed application extension with another identifier is not the carrier.
    EXPECT_FALSE(find(extract_native_gif, gif_with_application_data("NETSCAPE2.0", "\x03\x01\x00\x00"), data));
    EXPECT_FALSE(find(extract_native_bmp, bmp_with_trailer(""), data));
    // An empty file is refused too.
    EXPECT_FALSE(find(extract_native_bmp, "", data));
}

// The first place the signature occurs decides: when the bytes before it are not the carrier's,
// a valid carrier further on is not looked for.
TEST(RasterNative, OnlyTheFirstOccurrenceCounts) {
    std::string data;
    // A second signature inserted at byte 2, just after the JPEG start marker, now comes first,
    // and the bytes before it are not a comment segment header.
    const std::string stray_then_valid =
        jpeg_with_comment("Quorvelix" + k_data + std::string(1, '\0')).insert(2, "..Quorvelix..");
    EXPECT_FALSE(find(extract_native_jpeg, stray_then_valid, data));
    // A BMP whose pixels happen to hold the signature gives everything after that place.
    std::string bmp = bmp_with_trailer("QuorveliQVF " + k_data);
    bmp.insert(20, "QuorveliQVF ");
    ASSERT_TRUE(find(extract_native_bmp, bmp, data));
    // The data found starts after the 12 bytes inserted at offset 20 (the 11-byte signature and a
    // space) and runs to the end of the file.
    EXPECT_EQ(data.size(), bmp.size() - 20 - 12);
}

TEST(RasterNative, LengthFieldsThatDoNotFitAreRefused) {
    std::string data;
    // A chunk length below the keyword and separator, and one running past the file.
    std::string png = png_with_text("Quorvelix", k_data);
    const std::size_t keyword = png.find("Quorvelix");
    std::string short_chunk = png;
    // The chunk length sits 8 bytes before the keyword, ahead of the 4-byte type; 5 is less than
    // the 9-byte keyword plus its separator.
    short_chunk.replace(keyword - 8, 4, std::string("\0\0\0\x05", 4));
    EXPECT_FALSE(find(extract_native_png, short_chunk, data));
    std::string long_chunk = png;
    // A length of 0x7F000000 runs far past the end of the file.
    long_chunk.replace(keyword - 8, 4, std::string("\x7F\0\0\0", 4));
    EXPECT_FALSE(find(extract_native_png, long_chunk, data));
    std::string jpeg = jpeg_with_comment("Quorvelix" + k_data);
    const std::size_t signature = jpeg.find("Quorvelix");
    // A segment length of 5 counts its own two bytes and leaves less room than the 9-byte
    // signature needs.
    jpeg[signature - 2] = 0;
    jpeg[signature - 1] = 5;
    EXPECT_FALSE(find(extract_native_jpeg, jpeg, data));
}

TEST(RasterNative, DataBeyondTheNativeTextLimitIsRefused) {
    std::string data;
    std::string huge = bmp_with_trailer("QuorveliQVF ");
    // One byte over the limit is refused; after pop_back the trailer holds exactly the limit and
    // is accepted.
    huge.append(k_native_text_max_bytes + 1, 'x');
    EXPECT_FALSE(find(extract_native_bmp, huge, data));
    huge.pop_back();
    EXPECT_TRUE(find(extract_native_bmp, huge, data));
}

TEST(ByteSource, ASignatureAcrossTheReadWindowsIsFound) {
    // The 11-byte signature starts at each offset from 8180 to 8192, so in most of these runs it
    // straddles byte 8192.
    for (std::size_t at = 8180; at <= 8192; ++at) {
        std::string file(20000, 'z');
        file.replace(at, 11, "QuorveliQVF");
        memory_byte_source source(file);
        std::uint64_t position = 0;
        ASSERT_TRUE(find_signature(source, "QuorveliQVF", 0, position)) << at;
        EXPECT_EQ(position, at);
    }
    // The signature ends on the last byte, after two stretches of 8192 bytes.
    std::string tail(8192 * 2 + 5, 'z');
    tail.replace(tail.size() - 9, 9, "Quorvelix");
    memory_byte_source source(tail);
    std::uint64_t position = 0;
    ASSERT_TRUE(find_signature(source, "Quorvelix", 0, position));
    EXPECT_EQ(position, tail.size() - 9);
}

TEST(ByteSource, FilesAreReadInPiecesAndFoldersAreNotFiles) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qv_byte_source_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string png = png_with_text("Quorvelix", k_data);
    {
        // The stream closes at the end of the block, so the bytes are written before they are
        // read.
        std::ofstream out(dir / "a.png", std::ios::binary);
        out << png;
    }
    file_byte_source file(dir / "a.png");
    ASSERT_TRUE(file.is_open()) << file.error();
    EXPECT_EQ(file.size(), png.size());
    std::string data;
    ASSERT_TRUE(extract_native_png(file, data));
    EXPECT_EQ(data, k_data);
    char byte = 0;
    // A read that starts at the file's end fails.
    EXPECT_FALSE(file.read(png.size(), &byte, 1));

    // A folder does not open as a file and reports an error.
    file_byte_source folder(dir);
    EXPECT_FALSE(folder.is_open());
    EXPECT_FALSE(folder.error().empty());
    file_byte_source missing(dir / "missing.png");
    EXPECT_FALSE(missing.is_open());
    std::filesystem::remove_all(dir);
}

}  // namespace
