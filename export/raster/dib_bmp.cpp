// BMP and ICO: the block as it stands, behind a file header or an icon directory; a BMP states the
// image's resolution in its header.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "export/raster/dib_bytes.h"
#include "export/raster/dib_image.h"

using namespace dib_bytes;

namespace {

// The file header holds the "BM" signature, the file size and a reserved word, then at offset 10
// the offset of the pixel bits.
constexpr std::size_t k_bmp_file_header = 14;
// An info header of exactly this size is the OS/2 form, with 16-bit sides and depth and 3-byte
// palette entries.
constexpr std::size_t k_os2_info_header = 12;
// An icon file starts with reserved, type and count words, followed by one 16-byte entry per
// image.
constexpr std::size_t k_ico_directory = 6;
constexpr std::size_t k_ico_entry = 16;
// An icon entry holds each side in one byte, with 0 meaning 256, so the writer stops at 255.
constexpr int k_ico_max_side = 255;
// Where the info header holds the pixels per metre across and down, in the file.
constexpr std::size_t k_bmp_x_pels_at = k_bmp_file_header + 24;
constexpr std::size_t k_bmp_y_pels_at = k_bmp_file_header + 28;
constexpr double k_metres_per_inch = 0.0254;

bool fail(CDibImage& image, const char* text) {
    image.SetError(text);
    return false;
}

// Bytes of an icon's AND mask: one bit per pixel, rows padded to four bytes.
std::uint64_t ico_mask_bytes(int width, int height) {
    return dib_row_size(width, 1) * static_cast<std::uint64_t>(height);
}

}  // namespace

// Accepts a file with the "BM" header or a bare info header at offset 0. Sides, depth, palette
// size and the presence of every byte needed are all checked before the image is created; only
// then are the palette and rows copied.
bool dib_read_bmp(CDibImage& image, std::string_view b) {
    std::size_t info = 0;
    std::uint64_t bits_at = 0;
    // Without the file header, bits_at stays 0 and the bits are taken to follow the palette
    // directly.
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') {
        if (b.size() < k_bmp_file_header) return fail(image, "Truncated BMP file");
        info = k_bmp_file_header;
        bits_at = le32(b, 10);
    }
    if (!inside(b.size(), info, 4)) return fail(image, "Truncated BMP file");
    const std::uint32_t info_size = le32(b, info);
    std::int64_t width = 0, height = 0;
    int bits = 0;
    std::uint32_t compression = 0, colours = 0;
    std::size_t entry_bytes = 4;
    if (info_size == k_os2_info_header) {
        if (!inside(b.size(), info, k_os2_info_header)) return fail(image, "Truncated BMP file");
        width = le16(b, info + 4);
        height = le16(b, info + 6);
        bits = static_cast<int>(le16(b, info + 10));
        entry_bytes = 3;
    } else if (info_size >= k_dib_header_bytes) {
        if (!inside(b.size(), info, info_size)) return fail(image, "Truncated BMP file");
        width = static_cast<std::int32_t>(le32(b, info + 4));
        height = static_cast<std::int32_t>(le32(b, info + 8));
        bits = static_cast<int>(le16(b, info + 14));
        compression = le32(b, info + 16);
        colours = le32(b, info + 32);
    } else {
        return fail(image, "Not a BMP file");
    }
    if (compression != 0) return fail(image, "Compressed BMP files are not supported");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return fail(image, "Unsupported BMP depth");
    // A negative height marks rows stored top first; the sign is recorded and then dropped.
    const bool top_down = height < 0;
    if (top_down) height = -height;
    if (width <= 0 || height <= 0 || width > k_dib_max_side || height > k_dib_max_side)
        return fail(image, "BMP size out of range");
    if (bits <= 8) {
        // A stated count of 0 means the full palette: 8 bits gives 256 entries, 4 bits gives 16.
        if (colours == 0) colours = 1u << bits;
        if (colours > (1u << bits)) return fail(image, "BMP palette too large");
    } else {
        colours = 0;
    }
    const std::uint64_t source_row = dib_row_size(width, bits);
    // The product is taken in 64 bits before anything is allocated, so huge sides fail here rather
    // than wrapping.
    if (source_row * static_cast<std::uint64_t>(height) > k_dib_max_block_bytes) return fail(image, "Image too large");
    const std::size_t palette_at = info + info_size;
    if (!inside(b.size(), palette_at, std::uint64_t{colours} * entry_bytes)) return fail(image, "Truncated BMP file");
    if (bits_at == 0) bits_at = palette_at + std::uint64_t{colours} * entry_bytes;
    if (!inside(b.size(), bits_at, source_row * static_cast<std::uint64_t>(height)))
        return fail(image, "Truncated BMP file");
    if (image.Create(static_cast<int>(width), static_cast<int>(height), bits) == nullptr) return false;
    for (std::uint32_t i = 0; i < colours; ++i) {
        // Entries are stored blue first, so the bytes are reversed into red, green, blue.
        const auto* p = reinterpret_cast<const unsigned char*>(b.data() + palette_at + i * entry_bytes);
        image.SetPaletteEntry(static_cast<int>(i), {p[2], p[1], p[0]});
    }
    for (int y = 0; y < image.Height(); ++y) {
        // The image's rows follow a bottom-up file's order. For a top-down file of height 4, row 0
        // is read from stored row 3.
        const int stored = top_down ? image.Height() - 1 - y : y;
        const auto* in = reinterpret_cast<const unsigned char*>(b.data() + bits_at + stored * source_row);
        unsigned char* out = image.Row(y);
        if (bits == 32) {
            // Keeps the first three bytes of each four-byte pixel.
            for (int x = 0; x < image.Width(); ++x) std::memcpy(out + 3 * x, in + 4 * x, 3);
        } else {
            std::memcpy(out, in, image.RowSize());
        }
    }
    return true;
}

// Prefixes the image's block, which already holds the info header, palette and bits, with a
// 14-byte file header. The bits offset is both headers plus four bytes per palette entry, so 16
// colours put the bits 64 bytes after the headers.
bool dib_write_bmp(const CDibImage& image, std::string& bytes) {
    const std::vector<unsigned char>& block = image.Block();
    bytes.clear();
    bytes.reserve(k_bmp_file_header + block.size());
    bytes += "BM";
    add32(bytes, static_cast<std::uint32_t>(block.size() + k_bmp_file_header));
    add32(bytes, 0);
    add32(bytes, static_cast<std::uint32_t>(k_bmp_file_header + k_dib_header_bytes + 4 * image.ColorCount()));
    bytes.append(reinterpret_cast<const char*>(block.data()), block.size());
    // Readers place a BMP by its pixels per metre (0 leaves them guessing).
    const auto ppm = static_cast<std::uint32_t>(std::lround(image.Resolution() / k_metres_per_inch));
    // Resolution() counts pixels per inch: 96 / 0.0254 = 3779.5 rounds to 3780, which is written
    // little-endian into both fields of the copied info header.
    for (const std::size_t at : {k_bmp_x_pels_at, k_bmp_y_pels_at})
        for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((ppm >> (8 * i)) & 0xFF);
    return true;
}

// Writes a one-image icon: directory, one entry, then the block's palette and rows behind a fresh
// info header. That header's height is doubled to cover an all-zero AND mask, which leaves every
// pixel opaque.
bool dib_write_ico(CDibImage& image, std::string& bytes) {
    if (image.Bits() > 8 || image.Width() > k_ico_max_side || image.Height() > k_ico_max_side)
        return fail(image, "Can't save this image as icon");
    if (image.ColorCount() == 0) return fail(image, "Can't save this image as icon");
    const std::uint32_t xor_bytes = static_cast<std::uint32_t>(image.RowSize()) * image.Height();
    // The mask has a bit per pixel in padded rows, which is what icon readers skip over.
    const auto mask_bytes = static_cast<std::uint32_t>(ico_mask_bytes(image.Width(), image.Height()));
    const std::uint32_t palette_bytes = 4 * image.ColorCount();
    bytes.clear();
    add16(bytes, 0);
    add16(bytes, 1);
    add16(bytes, 1);
    add8(bytes, image.Width());
    add8(bytes, image.Height());
    // A count byte of 0 stands for 256 colours.
    add8(bytes, image.ColorCount() == 256 ? 0 : image.ColorCount());
    add8(bytes, 0);
    add16(bytes, 0);
    add16(bytes, image.Bits());
    add32(bytes, xor_bytes + mask_bytes + palette_bytes + k_dib_header_bytes);
    // The image data begins right after the directory and its one entry, 22 bytes in.
    add32(bytes, k_ico_directory + k_ico_entry);
    add32(bytes, k_dib_header_bytes);
    add32(bytes, image.Width());
    add32(bytes, 2 * image.Height());
    add16(bytes, 1);
    add16(bytes, image.Bits());
    add32(bytes, 0);
    add32(bytes, xor_bytes);
    for (int i = 0; i < 4; ++i) add32(bytes, 0);
    const std::vector<unsigned char>& block = image.Block();
    // The block's own info header is skipped in favour of the one just written.
    bytes.append(reinterpret_cast<const char*>(block.data()) + k_dib_header_bytes, palette_bytes + xor_bytes);
    bytes.append(mask_bytes, '\0');
    return true;
}

// Records the file's icon count, then reads only the entry chosen by IconIndex(). A colour byte of
// 2 gives 1 bit and 16 gives 4 bits; anything else gives 8. A palette of 1 << bits entries and the
// rows follow k_dib_header_bytes of info header, and the AND mask is not read.
bool dib_read_ico(CDibImage& image, std::string_view b) {
    if (b.size() < k_ico_directory || le16(b, 0) != 0 || le16(b, 2) != 1) return fail(image, "Not an icon file");
    const int count = static_cast<int>(le16(b, 4));
    image.SetIconCount(count);
    const int index = image.IconIndex();
    if (index < 0 || index >= count) return fail(image, "Icon not present in the file");
    const std::size_t entry = k_ico_directory + k_ico_entry * static_cast<std::size_t>(index);
    if (!inside(b.size(), entry, k_ico_entry)) return fail(image, "Truncated icon file");
    // A side byte of 0 stands for 256, so a 256-by-256 icon stores 0 and 0.
    const int width = static_cast<unsigned char>(b[entry]) == 0 ? 256 : static_cast<unsigned char>(b[entry]);
    const int height = static_cast<unsigned char>(b[entry + 1]) == 0 ? 256 : static_cast<unsigned char>(b[entry + 1]);
    const int colour_byte = static_cast<unsigned char>(b[entry + 2]);
    const int bits = colour_byte == 2 ? 1 : colour_byte == 16 ? 4 : 8;
    const std::uint64_t offset = le32(b, entry + 12);
    const int colours = 1 << bits;
    const std::uint64_t rows = dib_row_size(width, bits) * static_cast<std::uint64_t>(height);
    if (!inside(b.size(), offset, k_dib_header_bytes + 4ull * colours + rows))
        return fail(image, "Truncated icon file");
    if (image.Create(width, height, bits) == nullptr) return false;
    const std::uint64_t palette_at = offset + k_dib_header_bytes;
    for (int i = 0; i < colours; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(b.data() + palette_at + 4 * i);
        image.SetPaletteEntry(i, {p[2], p[1], p[0]});
    }
    const std::uint64_t rows_at = palette_at + 4ull * colours;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.Row(y), b.data() + rows_at + y * image.RowSize(), image.RowSize());
    return true;
}
