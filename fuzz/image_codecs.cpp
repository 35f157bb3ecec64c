// The image class's decoders over arbitrary bytes: the first byte chooses the codec (GIF, BMP and
// ICO are ours; PNG, JPEG and TIFF go through their libraries), the rest is the file. A decoded
// image must be whole (its block as large as its header says) and must survive being written as
// BMP and GIF (at most 8 bits) and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "export/raster/dib_image.h"

namespace {

constexpr int k_types[] = {dib_gif, dib_bmp, dib_ico, dib_png, dib_jpeg, dib_tiff};

// The same pixels; a GIF is read back at 8 bits whatever depth it was written from.
void check_same(const CDibImage& a, const CDibImage& b, bool same_depth) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || (same_depth && a.Bits() != b.Bits())) __builtin_trap();
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (!(a.GetPixelColor(x, y) == b.GetPixelColor(x, y))) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
    CDibImage image;
    image.SetIconIndex(data[0] / 8 % 2);
    if (!image.Load(file, k_types[data[0] % 6])) return 0;
    const std::uint64_t expected =
        k_dib_header_bytes + 4ull * image.ColorCount() + image.RowSize() * static_cast<std::uint64_t>(image.Height());
    if (image.Block().size() != expected || image.Width() <= 0 || image.Height() <= 0) __builtin_trap();
    // Larger images take too long to write again for every input.
    if (static_cast<std::uint64_t>(image.Width()) * image.Height() > 65536) return 0;
    std::string bytes;
    if (!image.Save(bytes, dib_bmp)) __builtin_trap();
    CDibImage again;
    if (!again.Load(bytes, dib_bmp)) __builtin_trap();
    check_same(image, again, true);
    // A transparent index may give the palette a white entry on reading: compared only without one.
    if (image.Bits() <= 8 && image.TransparentIndex() < 0) {
        if (!image.Save(bytes, dib_gif)) __builtin_trap();
        CDibImage gif;
        if (!gif.Load(bytes, dib_gif)) __builtin_trap();
        check_same(image, gif, false);
    }
    return 0;
}
