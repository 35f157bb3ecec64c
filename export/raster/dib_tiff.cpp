// TIFF through libtiff, over bytes in memory: written with one row per strip (PackBits for 8 and
// 24 bits, CCITT group 4 for 1 bit), read into palette rows or, for every other kind, through the
// library's RGBA reader into 24-bit rows.
#include <algorithm>
#include <cstring>
#include <vector>

#include <tiffio.h>

#include "export/raster/dib_image.h"

namespace {

constexpr std::uint16_t k_compression_lzw = 5;

// A growable file in memory for libtiff's client procedures.
struct memory_file {
    // The whole file's contents. They grow as libtiff writes.
    std::string bytes;
    // Current position. It may pass the end of bytes after a seek, and a later write fills the
    // gap.
    std::uint64_t at = 0;
};

tmsize_t read_proc(thandle_t h, void* out, tmsize_t size) {
    auto* f = static_cast<memory_file*>(h);
    // Reading at or past the end, or with a negative size, yields 0 bytes.
    if (size < 0 || f->at >= f->bytes.size()) return 0;
    // Copies at most what is left: with 10 bytes and at = 8, a request of 4 returns 2.
    const std::size_t count = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), f->bytes.size() - f->at);
    std::memcpy(out, f->bytes.data() + f->at, count);
    f->at += count;
    return static_cast<tmsize_t>(count);
}
tmsize_t write_proc(thandle_t h, void* data, tmsize_t size) {
    auto* f = static_cast<memory_file*>(h);
    if (size < 0) return -1;
    const auto count = static_cast<std::size_t>(size);
    // Grows the buffer to cover the write. If a seek went past the end, resize zero-fills the gap.
    if (f->at + count > f->bytes.size()) f->bytes.resize(static_cast<std::size_t>(f->at + count));
    std::memcpy(f->bytes.data() + f->at, data, count);
    f->at += count;
    return size;
}
toff_t seek_proc(thandle_t h, toff_t offset, int whence) {
    auto* f = static_cast<memory_file*>(h);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR) base = f->at;
    if (whence == SEEK_END) base = f->bytes.size();
    // SEEK_SET uses base 0. The result is unchecked, so a position beyond the end is allowed.
    f->at = base + offset;
    return f->at;
}
int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t h) { return static_cast<memory_file*>(h)->bytes.size(); }
// Returning 0 refuses memory mapping, so libtiff reads through read_proc.
int map_proc(thandle_t, void**, toff_t*) { return 0; }
void unmap_proc(thandle_t, void*, toff_t) {}

// libtiff's messages go nowhere: the codec reports its own.
void quiet(const char*, const char*, va_list) {}

TIFF* open_memory(memory_file& file, const char* mode) {
    // The handlers are process-wide in libtiff, so they are installed once, on the first open.
    // Static initialisation runs that lambda a single time.
    static const bool silenced = [] {
        TIFFSetErrorHandler(quiet);
        TIFFSetWarningHandler(quiet);
        return true;
    }();
    (void)silenced;
    // file must outlive the returned TIFF, since every procedure reaches it through the handle.
    return TIFFClientOpen("memory", mode, &file, read_proc, write_proc, seek_proc, close_proc, size_proc, map_proc,
                          unmap_proc);
}

// Closes the TIFF on every return path. For a writer, TIFFClose is what flushes the strips and
// directory into the memory file.
struct tiff_closer {
    TIFF* tif;
    ~tiff_closer() {
        if (tif != nullptr) TIFFClose(tif);
    }
};

// Records the message on the image and returns false, so each failure is a single return
// statement.
bool fail(CDibImage& image, const char* text) {
    image.SetError(text);
    return false;
}

}  // namespace

bool dib_write_tiff(CDibImage& image, std::string& bytes) {
    memory_file file;
    TIFF* tif = open_memory(file, "w");
    if (tif == nullptr) return fail(image, "Cannot make the TIFF writer");
    const int bits = image.Bits();
    // Only 24-bit and wider images get three samples. All others are written as one index sample
    // with a colour map.
    const int samples = bits >= 24 ? 3 : 1;
    bool ok = true;
    {
        // The scope ends before file.bytes is moved out, so TIFFClose has written the last strip
        // and the directory by then.
        tiff_closer closer{tif};
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.Width()));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.Height()));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(samples));
        // 24 bits give 8 per sample. Palette depths stay as they are: 1, 4 or 8.
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(bits / samples));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_PALETTE);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1u);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(image.Resolution()));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(image.Resolution()));
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0u);
        std::vector<std::uint16_t> red, green, blue;
        if (samples == 1) {
            // libtiff's colour map has 2^bits entries a channel: 16 for 4 bits, 256 for 8.
            const int count = 1 << bits;
            for (int i = 0; i < count; ++i) {
                const dib_rgb c = image.PaletteEntry(i);
                // Scales 8 bits to 16 by multiplying by 257: 255 becomes 65535 and 128 becomes
                // 32896.
                red.push_back(static_cast<std::uint16_t>(c.red * 65535 / 255));
                green.push_back(static_cast<std::uint16_t>(c.green * 65535 / 255));
                blue.push_back(static_cast<std::uint16_t>(c.blue * 65535 / 255));
            }
            TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        }
        // 1-bit rows use CCITT group 4, 8- and 24-bit rows use PackBits, and 4-bit rows are
        // uncompressed.
        const std::uint16_t compression = bits == 1                   ? COMPRESSION_CCITTFAX4
                                          : (bits == 8 || bits == 24) ? COMPRESSION_PACKBITS
                                                                      : COMPRESSION_NONE;
        TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
        std::vector<unsigned char> row(image.RowSize());
        // Stops at the first failed scanline. The closer still closes the file, and ok then
        // reports the failure.
        for (int y = 0; y < image.Height() && ok; ++y) {
            // Copies into a scratch row because the swap below must not change the image.
            std::memcpy(row.data(), image.TopRow(y), row.size());
            if (bits == 24) {
                // The image stores blue first, while TIFF RGB wants red first.
                for (int x = 0; x < image.Width(); ++x) std::swap(row[3 * x], row[3 * x + 2]);
            }
            ok = TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0) == 1;
        }
    }
    if (!ok) return fail(image, "TIFF write error");
    bytes = std::move(file.bytes);
    return true;
}

bool dib_read_tiff(CDibImage& image, std::string_view bytes) {
    memory_file file;
    file.bytes.assign(bytes);
    // The 'm' in the mode stops libtiff from trying to map the file. file is a local that outlives
    // tif, because closer is declared after it.
    TIFF* tif = open_memory(file, "rm");
    if (tif == nullptr) return fail(image, "Error encountered while opening TIFF file");
    tiff_closer closer{tif};
    int pages = 0;
    // Counts directories by reading each in turn. The count stops once it exceeds 4096, so a file
    // with a directory loop still ends.
    do {
        ++pages;
    } while (pages <= 4096 && TIFFReadDirectory(tif));
    // The page count is reported before the page is chosen. IconIndex, counted from 0, then
    // selects the directory that is read.
    image.SetIconCount(pages);
    if (image.IconIndex() < 0 || image.IconIndex() >= pages ||
        !TIFFSetDirectory(tif, static_cast<tdir_t>(image.IconIndex())))
        return fail(image, "Error: page not present in TIFF file");
    std::uint32_t width = 0, height = 0;
    // Used when a tag is missing. Photometric is read without defaulting, so a file without it is
    // read as min-is-white.
    std::uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE, compression = COMPRESSION_NONE;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    // Refused before any pixel is read.
    if (compression == k_compression_lzw)
        return fail(image, "LZW compression is no longer supported due to Unisys patent enforcement");
    // Checked at 4 bytes a pixel because the RGBA path below holds one uint32 per pixel.
    if (width == 0 || height == 0 || width > k_dib_max_side || height > k_dib_max_side ||
        std::uint64_t{width} * height * 4 > k_dib_max_block_bytes)
        return fail(image, "No space for raster buffer");
    // Only stripped, single-sample 1-, 4- or 8-bit palette or grey images keep their indices. RGB,
    // tiled, 16-bit and other images go through the RGBA reader.
    const bool palette_kind = samples == 1 && bits <= 8 && (bits == 1 || bits == 4 || bits == 8) && !TIFFIsTiled(tif) &&
                              (photometric == PHOTOMETRIC_PALETTE || photometric == PHOTOMETRIC_MINISBLACK ||
                               photometric == PHOTOMETRIC_MINISWHITE);
    if (!palette_kind) {
        std::vector<std::uint32_t> raster;
        raster.resize(std::size_t{width} * height);
        // Top-left orientation gives rows top first. The final 0 asks the reader to go on past
        // errors rather than stop at the first one.
        if (!TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
            return fail(image, "Corrupted TIFF file!");
        if (image.Create(static_cast<int>(width), static_cast<int>(height), 24) == nullptr) return false;
        for (std::uint32_t y = 0; y < height; ++y) {
            unsigned char* out = image.TopRow(static_cast<int>(y));
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint32_t p = raster[std::size_t{y} * width + x];
                // Each packed pixel is split into blue, green and red, which is the image's byte
                // order. Alpha is dropped.
                out[3 * x] = static_cast<unsigned char>(TIFFGetB(p));
                out[3 * x + 1] = static_cast<unsigned char>(TIFFGetG(p));
                out[3 * x + 2] = static_cast<unsigned char>(TIFFGetR(p));
            }
        }
        return true;
    }
    if (image.Create(static_cast<int>(width), static_cast<int>(height), bits) == nullptr) return false;
    const int count = 1 << bits;
    // For a palette TIFF the file's own colour map is used. For grey images a ramp is built.
    if (photometric == PHOTOMETRIC_PALETTE) {
        std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue))
            return fail(image, "Unable to allocate TIFF palette");
        bool wide = false;
        // Some files store 8-bit values in the 16-bit map. If no entry exceeds 255, values are
        // taken as 8-bit. Otherwise they are scaled: 65535 gives 255 and 32768 gives 127.
        for (int i = 0; i < count; ++i) wide |= red[i] > 255 || green[i] > 255 || blue[i] > 255;
        for (int i = 0; i < count; ++i) {
            auto scale = [wide](std::uint16_t v) {
                return static_cast<std::uint8_t>(wide ? v * 255 / 65535 : v & 0xFF);
            };
            image.SetPaletteEntry(i, {scale(red[i]), scale(green[i]), scale(blue[i])});
        }
    } else {
        for (int i = 0; i < count; ++i) {
            // Evenly spaced greys: 1 bit gives 0 and 255, and 4 bits give steps of 17.
            // Min-is-white reverses the ramp so that index 0 is white.
            auto v = static_cast<std::uint8_t>(i * 255 / (count - 1));
            if (photometric == PHOTOMETRIC_MINISWHITE) v = static_cast<std::uint8_t>(255 - v);
            image.SetPaletteEntry(i, {v, v, v});
        }
    }
    const tmsize_t line = TIFFScanlineSize(tif);
    // Accepts a scanline up to 3 bytes shorter than the image's row. The copy below takes the
    // smaller of the two sizes.
    if (line <= 0 || static_cast<std::uint64_t>(line) < image.RowSize() - 3) return fail(image, "Corrupted TIFF file!");
    std::vector<unsigned char> row(static_cast<std::size_t>(line));
    for (std::uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tif, row.data(), y, 0) != 1) return fail(image, "Corrupted TIFF file!");
        std::memcpy(image.TopRow(static_cast<int>(y)), row.data(), std::min<std::size_t>(row.size(), image.RowSize()));
    }
    return true;
}
