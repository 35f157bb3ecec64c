// The native-data finders of pictures over arbitrary bytes: the first byte chooses the carrier (BMP,
// JPEG, GIF, PNG, EPS, PDF, SVG, metafile), the rest is the file. Found data must lie inside the
// file and respect the carrier's bounds; then it is decoded and unpacked as the readers do.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "export/eps/eps_native.h"
#include "export/metafile/metafile_native.h"
#include "export/native/byte_source.h"
#include "export/native/native_block.h"
#include "export/pdf/pdf_native.h"
#include "export/raster/raster_native.h"
#include "export/svg/svg_native.h"

namespace {

void check_characters(std::string_view found, std::string_view file) {
    if (found.size() > file.size() || found.size() > k_native_text_max_bytes) __builtin_trap();
    (void)native_text_from_characters(found);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
    memory_byte_source source(file);
    std::string found;
    switch (data[0] % 8) {
        case 0:
            if (extract_native_bmp(source, found)) check_characters(found, file);
            break;
        case 1:
            if (extract_native_jpeg(source, found)) check_characters(found, file);
            break;
        case 2:
            if (extract_native_gif(source, found)) check_characters(found, file);
            break;
        case 3:
            if (extract_native_png(source, found)) check_characters(found, file);
            break;
        case 4:
            if (eps_postscript_text(source, found)) {
                if (found.size() > k_eps_dos_search_bytes || file.find(found) == std::string_view::npos)
                    __builtin_trap();
                std::string payload;
                if (extract_native_block(found, payload)) check_characters(payload, file);
            }
            break;
        case 5:
            if (pdf_native_text(source, found)) {
                if (!file.ends_with(found)) __builtin_trap();
                std::string payload;
                if (extract_native_block(found, payload)) check_characters(payload, file);
            }
            break;
        case 6:
            if (svg_read_native_data(std::string(file), found)) check_characters(found, file);
            break;
        case 7:
            if (metafile_native_comment(file, found)) {
                if (found.size() > file.size()) __builtin_trap();
                const std::string_view block = metafile_native_block(found);
                if (block.size() + k_metafile_native_head != found.size()) __builtin_trap();
                (void)unpack_native_block(block);
            }
            break;
    }
    return 0;
}
