// JPEG through libjpeg: written from RGB (a palette image through its palette) at the image's
// quality and resolution, baseline; read into 24-bit rows, or 8-bit grey for one component.
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "export/raster/dib_image.h"

namespace {

// The JFIF header's unit of dots per inch, and its largest density.
constexpr UINT8 k_jfif_dots_per_inch = 1;
// The upper bound for the clamped density, which must fit the 16-bit density fields.
constexpr long k_jfif_max_density = 65535;

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the codec.
struct jump_error_manager {
    jpeg_error_mgr pub;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

void jump_back(j_common_ptr info) {
    // The cast holds because pub is the first member. The message is formatted before the jump so
    // the code at setjmp can report it.
    auto* errors = reinterpret_cast<jump_error_manager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->back, 1);
}

// Swallows libjpeg's warning and trace messages instead of printing them.
void no_output(j_common_ptr) {}

}  // namespace

bool dib_write_jpeg(CDibImage& image, std::string& bytes) {
    jpeg_compress_struct info{};
    jump_error_manager errors{};
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jump_back;
    errors.pub.output_message = no_output;
    // jpeg_mem_dest fills buffer and size. The buffer is released with std::free on both the
    // success and the error path.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<unsigned char> row(static_cast<std::size_t>(image.Width()) * 3);
    // setjmp returns nonzero when jump_back jumps here. The compressor is destroyed and the error
    // text is stored.
    if (setjmp(errors.back)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        image.SetError(errors.message);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.Width());
    info.image_height = static_cast<JDIMENSION>(image.Height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, image.JpegQuality(), TRUE);
    // The JFIF header states the resolution in whole dots per inch.
    const auto dpi = static_cast<UINT16>(std::clamp<long>(std::lround(image.Resolution()), 1, k_jfif_max_density));
    info.density_unit = k_jfif_dots_per_inch;
    info.X_density = dpi;
    info.Y_density = dpi;
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < image.Height(); ++y) {
        // JPEG rows are written top first, so row y is read from stored row Height - 1 - y.
        // GetPixelColor supplies RGB for both palette and 24-bit images.
        const int stored = image.Height() - 1 - y;
        for (int x = 0; x < image.Width(); ++x) {
            const dib_rgb c = image.GetPixelColor(x, stored);
            row[3 * x] = c.red;
            row[3 * x + 1] = c.green;
            row[3 * x + 2] = c.blue;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    bytes.assign(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return true;
}

bool dib_read_jpeg(CDibImage& image, std::string_view bytes) {
    jpeg_decompress_struct info{};
    jump_error_manager errors{};
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jump_back;
    errors.pub.output_message = no_output;
    std::vector<unsigned char> row;
    // Capacity for the widest allowed row is reserved here, so the later resize stays within it.
    row.reserve(std::size_t{3} * k_dib_max_side);
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&info);
        image.SetError(errors.message);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Anything that is not grey is converted to RGB by libjpeg, giving three components. Grey
    // images keep one.
    if (info.jpeg_color_space != JCS_GRAYSCALE) info.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&info);
    const int components = info.output_components;
    // Width x height x 3 is checked against the block limit before Create allocates anything.
    const std::uint64_t need = std::uint64_t{info.output_width} * info.output_height * 3;
    if (info.output_width > k_dib_max_side || info.output_height > k_dib_max_side || need > k_dib_max_block_bytes ||
        (components != 1 && components != 3)) {
        jpeg_destroy_decompress(&info);
        image.SetError("JPEG image too large or of an unsupported kind");
        return false;
    }
    jpeg_start_decompress(&info);
    if (image.Create(static_cast<int>(info.output_width), static_cast<int>(info.output_height), components * 8) ==
        nullptr) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // A 256-entry grey palette is the identity ramp, so the grey bytes are copied straight in as
    // indices.
    if (components == 1) image.SetGreyPalette();
    row.resize(static_cast<std::size_t>(info.output_width) * components);
    while (info.output_scanline < info.output_height) {
        // Before the read, output_scanline is the top-counted index of the row about to arrive.
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        unsigned char* out = image.TopRow(y);
        if (components == 1) {
            std::memcpy(out, row.data(), row.size());
        } else {
            for (std::size_t x = 0; x < info.output_width; ++x) {
                // Swaps libjpeg's red, green, blue order into the block's blue, green, red.
                out[3 * x] = row[3 * x + 2];
                out[3 * x + 1] = row[3 * x + 1];
                out[3 * x + 2] = row[3 * x];
            }
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
