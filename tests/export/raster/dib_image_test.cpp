/*
 * Tests CDibImage, an in-memory device-independent bitmap: creation at rounded depths with padded
 * rows, pixel reads outside the image, conversion from a platform bitmap, and round trips through
 * the BMP, PNG, TIFF, GIF, ICO and JPEG codecs, saved to and loaded from strings. It also checks
 * the refusals: icons over 255 pixels or deeper than 8 bits, GIFs over 8 bits, stated sizes beyond
 * the data, broken GIFs and LZW TIFFs. Several tests read or patch bytes of the written files at
 * fixed offsets, so they depend on the exact layout the writers produce.
 */
#include "export/raster/dib_image.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/raster/dib_gif.h"
#include "export/raster/png_memory.h"
#include "platform/draw/bitmap.h"

namespace {

// A picture with a few colours in bands and a diagonal, so that rows and columns differ.
qv::platform::bitmap sample_picture(int width, int height) {
    // Later colours overwrite earlier ones: red every 7th row from row 3, blue every 5th column
    // from column 1 in the lower half only. Where lines cross, blue wins over red and red over the
    // black diagonal.
    qv::platform::bitmap picture(width, height);
    picture.fill(qv::platform::rgb_white);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (x == y) picture.set_pixel(x, y, qv::platform::rgb_black);
            if (y % 7 == 3) picture.set_pixel(x, y, {200, 30, 40});
            if (x % 5 == 1 && y > height / 2) picture.set_pixel(x, y, {10, 120, 250});
        }
    return picture;
}

// The same pixels; with a tolerance (for JPEG), channels differing by at most that much on average.
void expect_same_pixels(const CDibImage& a, const CDibImage& b, double tolerance = 0) {
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    // worst is the largest single channel difference and total is the sum of all of them. Without
    // a tolerance every channel must match. With one, the mean difference per channel must stay
    // within it.
    int worst = 0;
    long total = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const dib_rgb p = a.GetPixelColor(x, y), q = b.GetPixelColor(x, y);
            const int r = std::abs(p.red - q.red), g = std::abs(p.green - q.green), bl = std::abs(p.blue - q.blue);
            worst = std::max({worst, r, g, bl});
            total += r + g + bl;
        }
    if (tolerance == 0) {
        EXPECT_EQ(worst, 0);
    } else {
        // For example, tolerance 20 on a 37 x 23 picture allows a total of at most 20 * 3 * 851 =
        // 51060.
        EXPECT_LE(static_cast<double>(total) / (3.0 * a.Width() * a.Height()), tolerance);
    }
}

TEST(DibImage, CreateRoundsTheDepthAndPadsRows) {
    struct row {
        int width, bits, rounded, colours;
        std::size_t row_size;
    };
    // Depths round up to 1, 4, 8 or 24: 3 becomes 4, 5 becomes 8, 32 becomes 24 and 0 becomes 1. A
    // row is width times depth in bits, rounded up to whole bytes and then to a multiple of 4. So
    // 33 px at 1 bit is 5 bytes, padded to 8; at 4 bits it is 17, padded to 20; 10 px at 24 bits
    // is 30, padded to 32. Palettes have 2^bits entries, or none at 24 bits.
    const row cases[] = {{33, 1, 1, 2, 8},    {33, 24, 24, 0, 100}, {33, 3, 4, 16, 20},
                         {33, 5, 8, 256, 36}, {10, 32, 24, 0, 32},  {1, 0, 1, 2, 4}};
    for (const row& c : cases) {
        SCOPED_TRACE(c.bits);
        CDibImage image;
        ASSERT_NE(image.Create(c.width, 2, c.bits), nullptr);
        EXPECT_EQ(image.Bits(), c.rounded);
        EXPECT_EQ(image.ColorCount(), c.colours);
        EXPECT_EQ(image.RowSize(), c.row_size);
        // A 40-byte header, 4 bytes per palette entry, then two rows, since every case is two rows
        // high.
        EXPECT_EQ(image.Block().size(), 40 + 4u * c.colours + 2 * c.row_size);
    }
    CDibImage image;
    // A zero width is refused, and so is 60000 x 60000 at 24 bits (about 10.8 GB of pixels). The
    // image stays invalid after both.
    EXPECT_EQ(image.Create(0, 5, 8), nullptr);
    EXPECT_EQ(image.Create(60000, 60000, 24), nullptr);
    EXPECT_FALSE(image.IsValid());
}

TEST(DibImage, PixelsOutsideTheImageAreTheTransparentIndex) {
    CDibImage image;
    image.Create(4, 4, 8);
    // Before any transparent index is set, a read outside the image gives index 0. Afterwards it
    // gives the set index, and GetPixelColor gives that entry's colour.
    EXPECT_EQ(image.GetPixelIndex(-1, 0), 0);
    image.SetTransparentIndex(7);
    image.SetPaletteEntry(7, {1, 2, 3});
    EXPECT_EQ(image.GetPixelIndex(-1, 0), 7);
    EXPECT_EQ(image.GetPixelColor(4, 0), (dib_rgb{1, 2, 3}));
}

TEST(DibImage, AGdiStyleBitmapBecomesTwentyFourBitsOrAPalette) {
    const qv::platform::bitmap picture = sample_picture(21, 13);
    // A depth of -1 asks for 24 bits. DIB rows are stored bottom up, so pixel (5, 5) of the
    // top-down bitmap is read at y = 13 - 1 - 5 = 7.
    const CDibImage deep(picture, -1);
    EXPECT_EQ(deep.Bits(), 24);
    EXPECT_EQ(deep.GetPixelColor(5, 13 - 1 - 5), (dib_rgb{0, 0, 0}));  // the diagonal, rows counted from the bottom
    EXPECT_EQ(deep.GetPixelColor(0, 13 - 1 - 3), (dib_rgb{200, 30, 40}));
    // Few colours fit a palette exactly.
    const CDibImage palette(picture, 8);
    EXPECT_EQ(palette.Bits(), 8);
    // The sample has at most four colours, so an 8-bit palette holds them exactly and every pixel
    // matches the 24-bit copy.
    expect_same_pixels(deep, palette);
}

// Every codec reads back what it wrote: exactly, but JPEG (lossy, and this picture's one-pixel
// coloured lines are what its colour subsampling smears most) within a tolerance.
TEST(DibImage, EachCodecReadsBackWhatItWrote) {
    const qv::platform::bitmap picture = sample_picture(37, 23);
    const CDibImage deep(picture, -1);
    const CDibImage palette(picture, 8);
    struct row {
        int type;
        const CDibImage* image;
        double tolerance;
    };
    const row cases[] = {{dib_bmp, &deep, 0},    {dib_bmp, &palette, 0}, {dib_png, &deep, 0},
                         {dib_png, &palette, 0}, {dib_tiff, &deep, 0},   {dib_tiff, &palette, 0},
                         {dib_gif, &palette, 0}, {dib_ico, &palette, 0}, {dib_jpeg, &deep, 20}};
    for (const row& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " bits " << c.image->Bits());
        // The cases point at const images, so each is copied before its JPEG quality is set to
        // 100.
        CDibImage source = *c.image;
        source.SetJpegQuality(100);
        std::string bytes;
        ASSERT_TRUE(source.Save(bytes, c.type)) << source.GetError();
        CDibImage read;
        ASSERT_TRUE(read.Load(bytes, c.type)) << read.GetError();
        expect_same_pixels(source, read, c.tolerance);
    }
}

TEST(DibImage, SmallDepthsSurviveEveryLosslessCodec) {
    for (int bits : {1, 4}) {
        CDibImage image;
        image.Create(19, 5, bits);
        image.SetPaletteEntry(0, {255, 255, 255});
        image.SetPaletteEntry(1, {0, 0, 0});
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 19; x += 3) image.Row(y)[x / 8] |= bits == 1 ? 0x80 >> (x % 8) : 0;
        for (int type : {dib_bmp, dib_png, dib_gif, dib_tiff, dib_ico}) {
            SCOPED_TRACE(testing::Message() << "bits " << bits << " type " << type);
            std::string bytes;
            ASSERT_TRUE(image.Save(bytes, type)) << image.GetError();
            CDibImage read;
            ASSERT_TRUE(read.Load(bytes, type)) << read.GetError();
            expect_same_pixels(image, read);
        }
    }
}

TEST(DibImage, IconsHoldAtMost255PixelsAndAPalette) {
    CDibImage image;
    image.Create(256, 256, 8);
    std::string bytes;
    // 256 pixels across is one too many. 255 x 255 at 8 bits fits, and 24 bits is refused at any
    // size.
    EXPECT_FALSE(image.Save(bytes, dib_ico));
    EXPECT_EQ(image.GetError(), "Can't save this image as icon");
    image.Create(255, 255, 8);
    EXPECT_TRUE(image.Save(bytes, dib_ico)) << image.GetError();
    image.Create(10, 10, 24);
    EXPECT_FALSE(image.Save(bytes, dib_ico));
}

// Sizes a file states are checked before anything is allocated or read.
TEST(DibImage, StatedSizesBeyondTheFileOrTheLimitAreRefused) {
    CDibImage small;
    small.Create(2, 2, 24);
    std::string bmp;
    ASSERT_TRUE(small.Save(bmp, dib_bmp));
    std::string huge = bmp;
    // Offsets 18 and 22 of a BMP file hold the width and height, low byte first, and 0x7530 is
    // 30000. That stated size asks for about 2.7 GB, far beyond the few bytes present.
    for (int i : {18, 22}) {  // width and height: 30000 x 30000 at 24 bits
        huge[i] = static_cast<char>(0x30);
        huge[i + 1] = static_cast<char>(0x75);
    }
    CDibImage read;
    EXPECT_FALSE(read.Load(huge, dib_bmp));
    // One byte short, the pixel data no longer covers the stated rows.
    EXPECT_FALSE(read.Load(bmp.substr(0, bmp.size() - 1), dib_bmp));
    EXPECT_TRUE(read.Load(bmp, dib_bmp));
    // A failed load keeps the image that was there.
    EXPECT_FALSE(read.Load("BMjunk", dib_bmp));
    EXPECT_EQ(read.Width(), 2);
}

TEST(DibImage, GifTableSizeFollowsThePalette) {
    struct row {
        int bits, field;
    };
    for (const row& c : {row{1, 0}, row{4, 3}, row{8, 7}}) {
        CDibImage image;
        image.Create(3, 3, c.bits);
        std::string gif;
        ASSERT_TRUE(image.Save(gif, dib_gif));
        EXPECT_EQ(gif.substr(0, 6), "GIF87a");
        // Byte 10 is the GIF screen descriptor's packed field. Its low three bits give a colour
        // table of 2^(field + 1) entries, so 1 bit gives 0, 4 bits gives 3 and 8 bits gives 7.
        // Bits 4 to 6 hold the colour resolution minus one.
        EXPECT_EQ(static_cast<unsigned char>(gif[10]) & 7, c.field);
        EXPECT_EQ(static_cast<unsigned char>(gif[10]) >> 4 & 7, c.bits - 1);
    }
    CDibImage deep;
    deep.Create(3, 3, 24);
    std::string gif;
    EXPECT_FALSE(deep.Save(gif, dib_gif));
    EXPECT_EQ(deep.GetError(), "GIF Images must be 8 bit or less");
}

// The coded data of a large noisy image: sub-blocks of at most 254 bytes, the first code a clear.
TEST(DibImage, GifDataComesInSubBlocksOfAtMost254Bytes) {
    CDibImage image;
    image.Create(300, 200, 8);
    // A linear congruential generator whose top 8 bits give each pixel index. This noise
    // compresses poorly, so the coded data spans many sub-blocks.
    unsigned state = 1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            state = state * 1103515245u + 12345u;
            image.Row(y)[x] = static_cast<unsigned char>(state >> 24);
        }
    std::string gif;
    ASSERT_TRUE(image.Save(gif, dib_gif));
    // 13 bytes of header and screen descriptor, a 768-byte colour table, an 8-byte control
    // extension and a 10-byte image descriptor. This leaves at on the minimum code size byte, with
    // the descriptor's 0x2C separator ten bytes back.
    std::size_t at = 13 + 3 * 256 + 8 + 10;  // header, table, control extension, descriptor
    ASSERT_EQ(static_cast<unsigned char>(gif[at - 10]), 0x2C);
    EXPECT_EQ(gif[at], 8);  // minimum code size
    ++at;
    // 9-bit codes: the first is the clear code 256, low bits first.
    EXPECT_EQ(static_cast<unsigned char>(gif[at + 1]), 0x00);
    EXPECT_EQ(static_cast<unsigned char>(gif[at + 2]) & 1, 1);
    int blocks = 0;
    // Each sub-block is a length byte followed by that many bytes. A zero length ends the data,
    // and after it comes only the 0x3B trailer.
    while (gif[at] != 0) {
        EXPECT_LE(static_cast<unsigned char>(gif[at]), 254);
        at += 1 + static_cast<unsigned char>(gif[at]);
        ++blocks;
    }
    EXPECT_GT(blocks, 100);
    EXPECT_EQ(gif.substr(at), std::string("\0\x3B", 2));
    CDibImage read;
    ASSERT_TRUE(read.Load(gif, dib_gif));
    expect_same_pixels(image, read);
}

TEST(DibImage, GifInterlaceOrder) {
    // Pass one takes every 8th row from 0, pass two every 8th from 4, pass three every 4th from 2,
    // and pass four every 2nd from 1. For 10 rows that gives 0, 8; then 4; then 2, 6; then 1, 3,
    // 5, 7, 9.
    EXPECT_EQ(gif_interlace_order(10), (std::vector<int>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
    EXPECT_EQ(gif_interlace_order(1), (std::vector<int>{0}));
    EXPECT_EQ(gif_interlace_order(5), (std::vector<int>{0, 4, 2, 1, 3}));
    EXPECT_EQ(gif_interlace_order(17), (std::vector<int>{0, 8, 16, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15}));
}

// An interlaced file holds its rows in the interlace order: written that way and flagged, it reads
// back to the image in its natural order.
TEST(DibImage, AnInterlacedGifIsReadInRowOrder) {
    for (int height : {1, 2, 5, 10, 17}) {
        SCOPED_TRACE(height);
        CDibImage natural;
        natural.Create(6, height, 8);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 6; ++x) natural.TopRow(y)[x] = static_cast<unsigned char>(y * 10 + x);
        // Each index gets its own red value, so a row landing in the wrong place shows as a colour
        // difference.
        for (int i = 0; i < 256; ++i) natural.SetPaletteEntry(i, {static_cast<std::uint8_t>(i), 0, 0});
        CDibImage stored = natural;
        const std::vector<int> order = gif_interlace_order(height);
        // Stored row k holds natural row order[k], which is how an interlaced file lays out its
        // rows.
        for (int k = 0; k < height; ++k) std::copy_n(natural.TopRow(order[k]), 6, stored.TopRow(k));
        std::string gif;
        ASSERT_TRUE(stored.Save(gif, dib_gif));
        const std::size_t descriptor = gif.find('\x2C', 13 + 3 * 256);
        // Byte 9 of the image descriptor is its packed field, and 0x40 is the interlace flag. The
        // writer stores rows as given; the flag makes the reader put them back in natural order.
        gif[descriptor + 9] = static_cast<char>(gif[descriptor + 9] | 0x40);
        CDibImage read;
        ASSERT_TRUE(read.Load(gif, dib_gif));
        expect_same_pixels(natural, read);
    }
}

TEST(DibImage, AGifTransparentIndexFillsThePaletteWithWhite) {
    CDibImage image;
    image.Create(4, 4, 4);
    for (int i = 0; i < 16; ++i) image.SetPaletteEntry(i, {static_cast<std::uint8_t>(i), 1, 2});
    image.SetTransparentIndex(5);
    std::string gif;
    ASSERT_TRUE(image.Save(gif, dib_gif));
    CDibImage read;
    ASSERT_TRUE(read.Load(gif, dib_gif));
    EXPECT_EQ(read.TransparentIndex(), 5);
    // A 16-entry palette comes back with 256 entries. The first 16 keep their colours and the rest
    // are white.
    EXPECT_EQ(read.ColorCount(), 256);
    EXPECT_EQ(read.PaletteEntry(15), (dib_rgb{15, 1, 2}));
    for (int i : {16, 100, 255}) EXPECT_EQ(read.PaletteEntry(i), (dib_rgb{255, 255, 255}));
}

// A GIF whose image data cannot be decoded is refused, not taken as a blank picture.
TEST(DibImage, ABrokenGifIsRefused) {
    CDibImage image;
    image.Create(8, 8, 8);
    std::string gif;
    ASSERT_TRUE(image.Save(gif, dib_gif));
    const std::size_t code_size = gif.find('\x2C', 13 + 3 * 256) + 10;
    std::string bad_size = gif;
    // A minimum code size of 12 is refused. So are data cut just after the code size, a bare
    // header and a wrong signature.
    bad_size[code_size] = 12;
    CDibImage read;
    EXPECT_FALSE(read.Load(bad_size, dib_gif));
    EXPECT_FALSE(read.Load(gif.substr(0, code_size + 2), dib_gif));
    EXPECT_FALSE(read.Load("GIF89a", dib_gif));
    EXPECT_FALSE(read.Load("PNG", dib_gif));
    EXPECT_TRUE(read.Load(gif, dib_gif));
}

TEST(DibImage, PngTransparencyReadsAsTheBackgroundColour) {
    png_writer w;
    ASSERT_TRUE(w.ok());
    // libpng reports errors by jumping back to this setjmp, so a nonzero return here would mean a
    // write failed.
    ASSERT_EQ(setjmp(png_jmpbuf(w.png)), 0);
    png_set_IHDR(w.png, w.info, 2, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w.png, w.info);
    unsigned char row[] = {0, 0, 0, 0, 10, 20, 30, 255};
    png_write_row(w.png, row);
    png_write_end(w.png, w.info);
    CDibImage read;
    ASSERT_TRUE(read.Load(w.bytes, dib_png)) << read.GetError();
    // The fully transparent pixel reads as the loader's background colour, and the opaque one
    // keeps its own colour.
    EXPECT_EQ(read.GetPixelColor(0, 0), (dib_rgb{31, 127, 255}));
    EXPECT_EQ(read.GetPixelColor(1, 0), (dib_rgb{10, 20, 30}));
}

TEST(DibImage, ALzwTiffIsRefused) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("qv_lzw_" + std::to_string(::getpid()) + ".tif");
    // libtiff writes a real LZW-compressed file in the temporary directory, named by process id.
    // The loader must refuse it with this message.
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2u);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    unsigned char row[4] = {1, 2, 3, 4};
    for (std::uint32_t y = 0; y < 2; ++y) TIFFWriteScanline(tif, row, y, 0);
    TIFFClose(tif);
    CDibImage read;
    EXPECT_FALSE(read.LoadFile(path, dib_tiff));
    EXPECT_EQ(read.GetError(), "LZW compression is no longer supported due to Unisys patent enforcement");
    std::filesystem::remove(path);
    EXPECT_FALSE(read.Load("II*\0junk", dib_tiff));
}

}  // namespace
