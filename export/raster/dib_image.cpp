/*
 * Builds and manages one in-memory DIB block. Create sizes and zeroes the header, palette and rows
 * as a single vector, writes the header into its first 40 bytes, and records the row stride that
 * Row and TopRow use to address pixels. The palette accessors and pixel getters read and write
 * entries and pixels in the block's own byte order. The bitmap constructor fills a new block from
 * a picture, either as 24 bits or mapped onto a palette. Load decodes into a separate image and
 * replaces this one only on success, while Save, LoadFile and SaveFile dispatch by type number to
 * the codec functions and report failures through SetError.
 */
#include "export/raster/dib_image.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

#include "export/native/byte_source.h"
#include "platform/draw/bitmap.h"
#include "platform/system/replace_file.h"

namespace {

// Writes the low byte first, the little-endian order the block's header uses.
void put16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, std::uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

// The header as the block stores it.
void store_header(const dib_header& h, unsigned char* p) {
    // Offsets follow the field order of dib_header: 4-byte fields, with the two 2-byte fields at
    // 12 and 14, ending at 40 = k_dib_header_bytes. Signed fields are cast so their
    // two's-complement bits are stored unchanged.
    put32(p, h.biSize);
    put32(p + 4, static_cast<std::uint32_t>(h.biWidth));
    put32(p + 8, static_cast<std::uint32_t>(h.biHeight));
    put16(p + 12, h.biPlanes);
    put16(p + 14, h.biBitCount);
    put32(p + 16, h.biCompression);
    put32(p + 20, h.biSizeImage);
    put32(p + 24, static_cast<std::uint32_t>(h.biXPelsPerMeter));
    put32(p + 28, static_cast<std::uint32_t>(h.biYPelsPerMeter));
    put32(p + 32, h.biClrUsed);
    put32(p + 36, h.biClrImportant);
}

// Rounds up to a bit count a DIB row can hold: 2 gives 4, 16 gives 24, and 0 or a negative count
// gives 1.
int rounded_bits(int bits) {
    if (bits < 2) return 1;
    if (bits < 5) return 4;
    if (bits < 9) return 8;
    return 24;
}

// Levels of the colour cube a picture with more colours than a 256-entry palette is mapped to.
constexpr int k_cube_red = 6;
// Green gets one level more than red and blue, so the cube has 6 x 7 x 6 = 252 entries and fits a
// 256-entry palette.
constexpr int k_cube_green = 7;
constexpr int k_cube_blue = 6;

// cube_level rounds a channel value to the nearest level, and cube_value maps a level back to a
// channel value. For 128 with 6 levels: (128 x 5 + 127) / 255 = 3, and level 3 gives back 3 x 255
// / 5 = 153.
int cube_level(int value, int levels) { return (value * (levels - 1) + 127) / 255; }
std::uint8_t cube_value(int level, int levels) { return static_cast<std::uint8_t>(level * 255 / (levels - 1)); }

}  // namespace

// Rounds the row's bits up to a multiple of 32 and returns bytes. For 3 pixels at 24 bits: (72 +
// 31) / 32 x 4 = 12. The product is formed in 64 bits, so width x bits cannot overflow.
std::uint64_t dib_row_size(std::int64_t width, int bits) {
    return (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bits) + 31) / 32 * 4;
}

// Restores every field to its default and releases the block's memory. error_ is left as it was.
void CDibImage::Reset() {
    header_ = dib_header{};
    block_.clear();
    block_.shrink_to_fit();
    row_size_ = 0;
    type_ = -1;
    transparent_ = -1;
    jpeg_quality_ = 75;
    resolution_ = k_dib_screen_resolution;
    icon_index_ = 0;
    icon_count_ = 0;
    gif_delay_ = 0;
}

// Keeps at most 255 characters of the text.
void CDibImage::SetError(std::string text) {
    if (text.size() > 255) text.resize(255);
    error_ = std::move(text);
}

// The old block and header are cleared first, so any failure below leaves the image empty and
// IsValid false.
unsigned char* CDibImage::Create(int width, int height, int bits) {
    block_.clear();
    header_ = dib_header{};
    row_size_ = 0;
    if (width <= 0 || height <= 0 || width > k_dib_max_side || height > k_dib_max_side) {
        SetError("Image size out of range");
        return nullptr;
    }
    bits = rounded_bits(bits);
    // Palette images get 2^bits entries (2, 16 or 256); 24-bit images get none.
    const std::uint32_t colours = bits <= 8 ? 1u << bits : 0;
    const std::uint64_t row = dib_row_size(width, bits);
    // Example: 100 x 10 at 8 bits gives a row of (800 + 31) / 32 x 4 = 100 bytes, so the total is
    // 40 + 1024 + 1000 = 2064.
    const std::uint64_t total = k_dib_header_bytes + 4ull * colours + row * static_cast<std::uint64_t>(height);
    if (total > k_dib_max_block_bytes) {
        SetError("Image too large");
        return nullptr;
    }
    try {
        // The block is zero-filled, so the palette starts all black and every pixel starts at
        // index 0. An allocation failure becomes an error text instead of an exception.
        block_.assign(static_cast<std::size_t>(total), 0);
    } catch (const std::bad_alloc&) {
        SetError("Out of memory for the image");
        return nullptr;
    }
    header_.biWidth = width;
    header_.biHeight = height;
    header_.biBitCount = static_cast<std::uint16_t>(bits);
    // Cannot truncate, because the whole block is at most k_dib_max_block_bytes.
    header_.biSizeImage = static_cast<std::uint32_t>(row * static_cast<std::uint64_t>(height));
    header_.biClrUsed = colours;
    row_size_ = static_cast<std::size_t>(row);
    // The header is stored only after every field is set. biClrUsed also fixes rows_offset.
    store_header(header_, block_.data());
    return block_.data();
}

// The address is header + 4 x palette entries + y x row size, with y counted from the bottom.
unsigned char* CDibImage::Row(int y) { return block_.data() + rows_offset() + static_cast<std::size_t>(y) * row_size_; }
const unsigned char* CDibImage::Row(int y) const {
    return block_.data() + rows_offset() + static_cast<std::size_t>(y) * row_size_;
}

dib_rgb CDibImage::PaletteEntry(int i) const {
    if (i < 0 || i >= ColorCount()) return {};
    const unsigned char* p = block_.data() + palette_offset() + 4 * static_cast<std::size_t>(i);
    // Entries are stored as blue, green, red, so the order is reversed here. An index outside the
    // palette gives black.
    return {p[2], p[1], p[0]};
}

void CDibImage::SetPaletteEntry(int i, dib_rgb c) {
    if (i < 0 || i >= ColorCount()) return;
    unsigned char* p = block_.data() + palette_offset() + 4 * static_cast<std::size_t>(i);
    p[0] = c.blue;
    p[1] = c.green;
    p[2] = c.red;
    // The fourth byte of each entry is always written as zero.
    p[3] = 0;
}

void CDibImage::SetPalette(const unsigned char* rgb, int count) {
    // The count is capped at the palette size, so a 24-bit image (no entries) takes none. The
    // source is read as red, green, blue triples.
    count = std::min(count, ColorCount());
    for (int i = 0; i < count; ++i) SetPaletteEntry(i, {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
}

void CDibImage::SetGreyPalette() {
    const int count = ColorCount();
    for (int i = 0; i < count; ++i) {
        // For 256 entries this is the identity ramp. For 16 entries, the last entry is 15 x 256 /
        // 16 = 240, not 255.
        const auto v = static_cast<std::uint8_t>(i * 256 / count);
        SetPaletteEntry(i, {v, v, v});
    }
}

int CDibImage::GetPixelIndex(int x, int y) const {
    if (!IsValid() || x < 0 || y < 0 || x >= Width() || y >= Height() || Bits() > 8)
        return transparent_ >= 0 ? transparent_ : 0;
    const unsigned char* row = Row(y);
    switch (Bits()) {
        case 8:
            return row[x];
        case 4:
            // At 4 bits, the even pixel is in the high nibble. At 1 bit, the most significant bit
            // comes first: x = 10 reads bit 5 of byte 1.
            return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
        default:
            return (row[x / 8] >> (7 - x % 8)) & 1;
    }
}

dib_rgb CDibImage::GetPixelColor(int x, int y) const {
    // 24-bit pixels are stored as blue, green, red.
    if (IsValid() && Bits() == 24 && x >= 0 && y >= 0 && x < Width() && y < Height()) {
        const unsigned char* p = Row(y) + 3 * static_cast<std::size_t>(x);
        return {p[2], p[1], p[0]};
    }
    if (Bits() == 24) return transparent_ >= 0 ? PaletteEntry(transparent_) : dib_rgb{};
    return PaletteEntry(GetPixelIndex(x, y));
}

// An invalid picture leaves the image empty. The picture is flushed before its rows are read.
CDibImage::CDibImage(const qv::platform::bitmap& picture, int bits) {
    Reset();
    if (!picture.is_valid()) return;
    picture.flush();
    const int width = picture.width();
    const int height = picture.height();
    if (bits < 0 || bits > 8) {
        if (Create(width, height, 24) == nullptr) return;
        for (int y = 0; y < height; ++y) {
            // Each picture pixel is a 32-bit value with red in bits 16-23, green in bits 8-15 and
            // blue in bits 0-7. Picture row y goes to row y counted from the top.
            const std::uint32_t* in = picture.row(y);
            unsigned char* out = TopRow(y);
            for (int x = 0; x < width; ++x) {
                out[3 * x] = static_cast<unsigned char>(in[x]);
                out[3 * x + 1] = static_cast<unsigned char>(in[x] >> 8);
                out[3 * x + 2] = static_cast<unsigned char>(in[x] >> 16);
            }
        }
        return;
    }
    // Create rounds the bit count, so 2 gives a 4-bit image with 16 entries.
    if (Create(width, height, bits) == nullptr) return;
    // The picture's own colours when the palette holds them all, else the nearest of a colour cube
    // (or of a grey ramp, for palettes too small for a cube).
    const int room = ColorCount();
    // Collects the distinct colours with the top byte masked off. Scanning stops as soon as the
    // map holds one more than the palette can take. The map is ordered, so palette order is
    // ascending 0xRRGGBB.
    std::map<std::uint32_t, int> exact;
    for (int y = 0; y < height && static_cast<int>(exact.size()) <= room; ++y) {
        const std::uint32_t* in = picture.row(y);
        for (int x = 0; x < width; ++x) {
            exact.emplace(in[x] & 0xFFFFFF, 0);
            if (static_cast<int>(exact.size()) > room) break;
        }
    }
    const bool fits = static_cast<int>(exact.size()) <= room;
    // The cube needs 252 entries, so only 8-bit images can use it. 1-bit and 4-bit images that
    // overflow fall back to the grey ramp.
    const bool cube = !fits && room >= k_cube_red * k_cube_green * k_cube_blue;
    if (fits) {
        int i = 0;
        for (auto& [colour, index] : exact) {
            index = i;
            SetPaletteEntry(i++, {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                                  static_cast<std::uint8_t>(colour)});
        }
    } else if (cube) {
        for (int r = 0; r < k_cube_red; ++r)
            for (int g = 0; g < k_cube_green; ++g)
                for (int b = 0; b < k_cube_blue; ++b)
                    SetPaletteEntry(
                        (r * k_cube_green + g) * k_cube_blue + b,
                        {cube_value(r, k_cube_red), cube_value(g, k_cube_green), cube_value(b, k_cube_blue)});
    } else {
        for (int i = 0; i < room; ++i) {
            // This ramp reaches 255: with 16 entries, entry 15 = 255, and with 2 entries, the
            // entries are 0 and 255.
            const auto v = static_cast<std::uint8_t>(i * 255 / (room - 1));
            SetPaletteEntry(i, {v, v, v});
        }
    }
    // Rows start at zero from Create, so ORing each index into place packs 4-bit and 1-bit pixels
    // correctly.
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* in = picture.row(y);
        unsigned char* out = TopRow(y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = in[x] & 0xFFFFFF;
            const int r = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xFF),
                      b = static_cast<int>(c & 0xFF);
            int index = 0;
            if (fits) {
                // When fits is true, every colour of the picture was inserted above, so the lookup
                // always finds its index.
                index = exact[c];
            } else if (cube) {
                // For (128, 128, 128), the levels are 3, 3 and 3, so the index is (3 x 7 + 3) x 6
                // + 3 = 147.
                index = (cube_level(r, k_cube_red) * k_cube_green + cube_level(g, k_cube_green)) * k_cube_blue +
                        cube_level(b, k_cube_blue);
            } else {
                // Weighted brightness (30/59/11) is scaled to the ramp and rounded. White gives
                // room - 1, and with 2 entries, (100, 100, 100) gives (100 + 127) / 255 = 0.
                index = ((r * 30 + g * 59 + b * 11) / 100 * (room - 1) + 127) / 255;
            }
            switch (Bits()) {
                case 8:
                    out[x] = static_cast<unsigned char>(index);
                    break;
                case 4:
                    out[x / 2] |= static_cast<unsigned char>(x % 2 == 0 ? index << 4 : index);
                    break;
                default:
                    out[x / 8] |= static_cast<unsigned char>(index << (7 - x % 8));
                    break;
            }
        }
    }
}

bool CDibImage::Load(std::string_view bytes, int type) {
    // Decoding into a separate image means a failure leaves this one untouched. The icon index is
    // carried over so the reader picks the same sub-image.
    CDibImage fresh;
    fresh.icon_index_ = icon_index_;
    bool ok = false;
    switch (type) {
        case dib_bmp:
            ok = dib_read_bmp(fresh, bytes);
            break;
        case dib_gif:
            ok = dib_read_gif(fresh, bytes);
            break;
        case dib_jpeg:
            ok = dib_read_jpeg(fresh, bytes);
            break;
        case dib_png:
            ok = dib_read_png(fresh, bytes);
            break;
        case dib_ico:
            ok = dib_read_ico(fresh, bytes);
            break;
        case dib_tiff:
            ok = dib_read_tiff(fresh, bytes);
            break;
        default:
            SetError("Unknown image type");
            return false;
    }
    if (!ok || !fresh.IsValid()) {
        // Reports the decoder's own text when it left one, otherwise a general message.
        SetError(fresh.error_.empty() ? std::string("Cannot read the image") : fresh.error_);
        return false;
    }
    // The move below replaces every field, so the quality and resolution are saved and restored.
    // Whatever resolution the decoded image held is dropped.
    const int quality = jpeg_quality_;
    const double resolution = resolution_;
    *this = std::move(fresh);
    jpeg_quality_ = quality;
    resolution_ = resolution;
    type_ = type;
    error_.clear();
    return true;
}

bool CDibImage::Save(std::string& bytes, int type) {
    // The output is emptied both before and after a failed encode, so the caller never sees
    // partial bytes. type_ changes only on success.
    bytes.clear();
    if (!IsValid()) {
        SetError("No image to save");
        return false;
    }
    bool ok = false;
    switch (type) {
        case dib_bmp:
            ok = dib_write_bmp(*this, bytes);
            break;
        case dib_gif:
            ok = dib_write_gif(*this, bytes);
            break;
        case dib_jpeg:
            ok = dib_write_jpeg(*this, bytes);
            break;
        case dib_png:
            ok = dib_write_png(*this, bytes);
            break;
        case dib_ico:
            ok = dib_write_ico(*this, bytes);
            break;
        case dib_tiff:
            ok = dib_write_tiff(*this, bytes);
            break;
        default:
            SetError("Unknown image type");
            return false;
    }
    if (!ok) {
        bytes.clear();
        return false;
    }
    type_ = type;
    return true;
}

bool CDibImage::LoadFile(const std::filesystem::path& path, int type) {
    file_byte_source file(path);
    std::string bytes;
    // The file's size is checked against the largest block before the whole file is read into
    // memory.
    if (!file.is_open() || file.size() > k_dib_max_block_bytes ||
        !file.read_string(0, static_cast<std::size_t>(file.size()), bytes)) {
        // An open file that is too large or fails to read gets "Cannot read" and the path. A file
        // that never opened reports the byte source's own error.
        SetError(file.is_open() ? "Cannot read " + path.string() : file.error());
        return false;
    }
    return Load(bytes, type);
}

bool CDibImage::SaveFile(const std::filesystem::path& path, int type) {
    std::string bytes;
    // The picture is encoded completely in memory before replace_file touches the path.
    if (!Save(bytes, type)) return false;
    const qv::platform::file_write_result written = qv::platform::replace_file(path, bytes);
    if (!written) SetError(written.message);
    return written.ok;
}
