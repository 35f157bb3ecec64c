// One device-independent bitmap in the Windows layout (a 40-byte header, a palette of blue, green,
// red, 0 entries and bottom-up rows padded to four bytes, all in one block) and its codecs by type
// number: BMP and ICO (ours), GIF (ours, LZW), JPEG (libjpeg), PNG (libpng), TIFF (libtiff).
//
// Codecs read and write bytes in memory, so that a picture is made whole before it takes a file's
// name (SaveFile goes through replace_file) and the decoders can be fed anything. Every size a
// file states is checked against the block it would need before anything is allocated. A failure
// answers false with a text in GetError().
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv::platform {
class bitmap;
}

// Codec type numbers.
enum dib_type : int { dib_bmp = 0, dib_gif = 1, dib_jpeg = 2, dib_png = 3, dib_ico = 4, dib_tiff = 5 };

// The BITMAPINFOHEADER fields of the block (stored little-endian in the block itself).
struct dib_header {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
inline constexpr std::size_t k_dib_header_bytes = 40;
// The resolution of a picture drawn at 100 %: one pixel a point.
inline constexpr double k_dib_screen_resolution = 72.0;

// Largest block an image makes (header, palette and rows): a file that states more is refused.
inline constexpr std::uint64_t k_dib_max_block_bytes = std::uint64_t{256} << 20;
// Largest width or height taken from a file.
inline constexpr std::int64_t k_dib_max_side = 65535;

// One palette entry as red, green and blue.
struct dib_rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const dib_rgb&) const = default;
};

class CDibImage {
public:
    CDibImage() { Reset(); }
    // The picture at 24 bits (`bits` -1 or above 8), or mapped to a palette of at most 2^bits colours.
    CDibImage(const qv::platform::bitmap& picture, int bits);

    void Reset();
    // A new block: bits rounded up to 1, 4, 8 or 24; palette entries 2, 16, 256 or none, all black;
    // rows zero. Null (and the image empty) when a side is not positive or the block would pass
    // k_dib_max_block_bytes.
    unsigned char* Create(int width, int height, int bits);

    bool IsValid() const { return !block_.empty(); }
    int Width() const { return header_.biWidth; }
    int Height() const { return header_.biHeight; }
    int Bits() const { return header_.biBitCount; }
    int ColorCount() const { return static_cast<int>(header_.biClrUsed); }
    // Bytes per row: (width x bits + 31) / 32 x 4.
    std::size_t RowSize() const { return row_size_; }
    // Row y counted from the bottom, as the block stores it.
    unsigned char* Row(int y);
    const unsigned char* Row(int y) const;
    // Row y counted from the top.
    unsigned char* TopRow(int y) { return Row(Height() - 1 - y); }
    const unsigned char* TopRow(int y) const { return Row(Height() - 1 - y); }
    const std::vector<unsigned char>& Block() const { return block_; }
    const dib_header& Header() const { return header_; }

    // Palette entry i (black outside the palette).
    dib_rgb PaletteEntry(int i) const;
    void SetPaletteEntry(int i, dib_rgb c);
    // Entries from red, green, blue triples (at most the palette's size).
    void SetPalette(const unsigned char* rgb, int count);
    // Entry i = i x 256 / count in all three channels.
    void SetGreyPalette();

    // The index of pixel (x, y), y from the bottom; outside the image the transparent index, or 0.
    int GetPixelIndex(int x, int y) const;
    // The colour of pixel (x, y), y from the bottom; outside the image the transparent index's entry.
    dib_rgb GetPixelColor(int x, int y) const;

    int TransparentIndex() const { return transparent_; }
    void SetTransparentIndex(int index) { transparent_ = index; }
    // Dots per inch the encoders declare (TIFF, BMP, JPEG): the size a picture is placed at.
    double Resolution() const { return resolution_; }
    void SetResolution(double dpi) { resolution_ = dpi; }
    int JpegQuality() const { return jpeg_quality_; }
    void SetJpegQuality(int quality) { jpeg_quality_ = quality; }
    // Which image of an icon or TIFF file Load takes (0: the first).
    int IconIndex() const { return icon_index_; }
    void SetIconIndex(int index) { icon_index_ = index; }
    int IconCount() const { return icon_count_; }
    void SetIconCount(int count) { icon_count_ = count; }
    int GifDelay() const { return gif_delay_; }
    void SetGifDelay(int delay) { gif_delay_ = delay; }
    int Type() const { return type_; }
    const std::string& GetError() const { return error_; }
    void SetError(std::string text);

    // Decodes a file's bytes of that type; on failure the image keeps what it held.
    bool Load(std::string_view bytes, int type);
    // Encodes the image as that type into `bytes`.
    bool Save(std::string& bytes, int type);
    bool LoadFile(const std::filesystem::path& path, int type);
    // Writes the file whole or not at all (replace_file).
    bool SaveFile(const std::filesystem::path& path, int type);

private:
    dib_header header_;
    std::vector<unsigned char> block_;
    std::size_t row_size_ = 0;
    int type_ = -1;
    int transparent_ = -1;
    int jpeg_quality_ = 75;
    double resolution_ = k_dib_screen_resolution;
    int icon_index_ = 0;
    int icon_count_ = 0;
    int gif_delay_ = 0;
    std::string error_;

    std::size_t palette_offset() const { return k_dib_header_bytes; }
    std::size_t rows_offset() const { return k_dib_header_bytes + 4 * std::size_t{header_.biClrUsed}; }
};

// Bytes per row of a width at a bit count, as a DIB pads them.
std::uint64_t dib_row_size(std::int64_t width, int bits);

// The codecs (one file each).
bool dib_read_bmp(CDibImage& image, std::string_view bytes);
bool dib_write_bmp(const CDibImage& image, std::string& bytes);
bool dib_read_ico(CDibImage& image, std::string_view bytes);
bool dib_write_ico(CDibImage& image, std::string& bytes);
bool dib_read_gif(CDibImage& image, std::string_view bytes);
bool dib_write_gif(CDibImage& image, std::string& bytes);
bool dib_read_jpeg(CDibImage& image, std::string_view bytes);
bool dib_write_jpeg(CDibImage& image, std::string& bytes);
bool dib_read_png(CDibImage& image, std::string_view bytes);
bool dib_write_png(CDibImage& image, std::string& bytes);
bool dib_read_tiff(CDibImage& image, std::string_view bytes);
bool dib_write_tiff(CDibImage& image, std::string& bytes);
