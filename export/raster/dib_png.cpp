// PNG through libpng: palette images with their palette, the others as RGB; images with alpha are
// read composed over a fixed background colour.
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

#include "export/raster/dib_image.h"
#include "export/raster/png_memory.h"

namespace {

// Transparent pixels of a PNG read into an image show this colour.
constexpr png_color_16 k_png_background{0, 31, 127, 255, 0};

}  // namespace

bool dib_write_png(CDibImage& image, std::string& bytes) {
    png_writer w;
    if (!w.ok()) {
        image.SetError("Cannot make the PNG writer");
        return false;
    }
    // Scratch row for the 24-bit path only: three bytes a pixel, filled in blue-last order before
    // each write.
    std::vector<unsigned char> row(static_cast<std::size_t>(image.Width()) * 3);
    // Everything with a destructor is made before the jump point: libpng's error jumps back over
    // what is made after it, which would then never be destroyed.
    const bool palette = image.Bits() <= 8;
    std::vector<png_color> entries;
    if (palette) {
        for (int i = 0; i < image.ColorCount(); ++i) {
            const dib_rgb c = image.PaletteEntry(i);
            entries.push_back({c.red, c.green, c.blue});
        }
    }
    // Any libpng failure in the calls below longjmps here and returns false. The message is the
    // one the writer captured, or a generic one.
    if (setjmp(png_jmpbuf(w.png))) {
        image.SetError(w.error.empty() ? std::string("PNG write error") : w.error);
        return false;
    }
    // Images of at most 8 bits are written as palette PNGs at their own bit depth. Every other
    // image is written as 8-bit-per-channel RGB.
    png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(image.Width()), static_cast<png_uint_32>(image.Height()),
                 palette ? image.Bits() : 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) png_set_PLTE(w.png, w.info, entries.data(), static_cast<int>(entries.size()));
    png_write_info(w.png, w.info);
    for (int y = 0; y < image.Height(); ++y) {
        const unsigned char* in = image.TopRow(y);
        if (palette) {
            // Palette rows go out unchanged: the image packs pixels leftmost in the high bits, as
            // PNG does.
            png_write_row(w.png, in);
            continue;
        }
        for (int x = 0; x < image.Width(); ++x) {
            // The image stores pixels blue first, so each B,G,R triple is reversed into the R,G,B
            // order PNG expects.
            row[3 * x] = in[3 * x + 2];
            row[3 * x + 1] = in[3 * x + 1];
            row[3 * x + 2] = in[3 * x];
        }
        png_write_row(w.png, row.data());
    }
    png_write_end(w.png, w.info);
    // Output is moved out only after png_write_end has succeeded, so on failure bytes stays as the
    // caller had it.
    bytes = std::move(w.bytes);
    return true;
}

bool dib_read_png(CDibImage& image, std::string_view bytes) {
    png_reader r(bytes);
    if (!r.ok()) {
        image.SetError("Cannot make the PNG reader");
        return false;
    }
    std::vector<unsigned char> pixels;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(r.png))) {
        image.SetError(r.error.empty() ? std::string("PNG read error") : r.error);
        return false;
    }
    // Each side is capped at k_dib_max_side. png_read_info enforces the cap and jumps to the error
    // branch when it is exceeded.
    png_set_user_limits(r.png, static_cast<png_uint_32>(k_dib_max_side), static_cast<png_uint_32>(k_dib_max_side));
    png_read_info(r.png, r.info);
    const int colour = png_get_color_type(r.png, r.info);
    const int depth = png_get_bit_depth(r.png, r.info);
    const bool transparency = png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
    // A palette image with a tRNS chunk is not kept as palette. It takes the RGB path so its
    // transparent entries are composed over the background.
    const bool palette = colour == PNG_COLOR_TYPE_PALETTE && !transparency;
    if (palette) {
        // Expands 1-, 2- and 4-bit indices to one byte per pixel, so every row read is indexed the
        // same way by x before it is packed again below.
        png_set_packing(r.png);
    } else {
        // Non-palette input is normalised to 8-bit RGB triples: 16-bit samples are cut to 8 bits,
        // palette and low-depth grey are expanded, and grey is copied to all three channels.
        png_set_strip_16(r.png);
        png_set_expand(r.png);
        png_set_gray_to_rgb(r.png);
        // Any alpha, from an alpha channel or a tRNS chunk, is composed over k_png_background with
        // gamma 1.0, so no alpha channel reaches the rows.
        if ((colour & PNG_COLOR_MASK_ALPHA) != 0 || transparency)
            png_set_background(r.png, &k_png_background, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    }
    // Lets png_read_image return finished rows for interlaced files as well, since the whole image
    // is read in one call.
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    const png_uint_32 width = png_get_image_width(r.png, r.info);
    const png_uint_32 height = png_get_image_height(r.png, r.info);
    const std::size_t row_bytes = png_get_rowbytes(r.png, r.info);
    const int channels = png_get_channels(r.png, r.info);
    // Checked after png_read_update_info, so these are the sizes after the transforms: one channel
    // for palette, three for everything else, and the whole buffer within k_dib_max_block_bytes.
    if ((palette && channels != 1) || (!palette && channels != 3) ||
        std::uint64_t{row_bytes} * height > k_dib_max_block_bytes) {
        image.SetError("PNG image too large or of an unsupported kind");
        return false;
    }
    if (image.Create(static_cast<int>(width), static_cast<int>(height), palette ? depth : 24) == nullptr) return false;
    // pixels and rows are declared before the setjmp, so their storage is freed even when a libpng
    // error jumps back.
    pixels.resize(row_bytes * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + y * row_bytes;
    png_read_image(r.png, rows.data());
    png_read_end(r.png, nullptr);
    if (palette) {
        png_colorp entries = nullptr;
        int count = 0;
        png_get_PLTE(r.png, r.info, &entries, &count);
        // Palette entries past count are left as Create made them.
        for (int i = 0; i < count; ++i) image.SetPaletteEntry(i, {entries[i].red, entries[i].green, entries[i].blue});
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        unsigned char* out = image.TopRow(static_cast<int>(y));
        const unsigned char* in = rows[y];
        if (palette) {
            // Unpacked to a byte per pixel: packed again at the image's depth.
            for (png_uint_32 x = 0; x < width; ++x) {
                // A palette image's rows keep the PNG's depth, given to Create as depth.
                const int bits = image.Bits();
                if (bits == 8) {
                    out[x] = in[x];
                } else if (bits == 4) {
                    // Even x fills the high nibble and odd x the low one: x = 0 with index 3 gives
                    // 0x30, and x = 1 with index 10 then makes the byte 0x3A.
                    out[x / 2] |= static_cast<unsigned char>(x % 2 == 0 ? in[x] << 4 : in[x] & 0x0F);
                } else {
                    // The leftmost pixel takes the top bit: x = 9 sets bit 6 of byte 1.
                    out[x / 8] |= static_cast<unsigned char>((in[x] & 1) << (7 - x % 8));
                }
            }
        } else {
            for (png_uint_32 x = 0; x < width; ++x) {
                // The image keeps blue first, so R,G,B from libpng is stored as B,G,R.
                out[3 * x] = in[3 * x + 2];
                out[3 * x + 1] = in[3 * x + 1];
                out[3 * x + 2] = in[3 * x];
            }
        }
    }
    return true;
}
