/*
 * Draws a picture onto a bitmap with one key colour left out. mono_mask keeps one byte per pixel,
 * row by row, and ignores reads and writes outside its size. draw_transparent_bitmap sets a mask
 * bit for each key-colour pixel and blackens that pixel in the source, then hands both to
 * stretch_masked. stretch_masked picks the nearest source pixel for each visible destination
 * pixel, keeps the destination's pixel where the mask bit is set and ORs in the source pixel.
 */
#include "platform/draw/masked_blit.h"

#include <cstddef>

namespace qv::platform {

mono_mask::mono_mask(int width, int height) {
    if (width < 1 || height < 1 || width > max_bitmap_side || height > max_bitmap_side) return;
    width_ = width;
    height_ = height;
    bits_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
}

bool mono_mask::bit(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return bits_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] != 0;
}

void mono_mask::set_bit(int x, int y, bool on) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    bits_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = on ? 1 : 0;
}

namespace {

// The source column or row a destination pixel samples: the nearest one under an even stretch of
// `from_size` pixels over `to_size` (taken at the pixel's centre).
int masked_blit_sample(int offset, int to_size, int from_size) {
    // The doubled centre keeps the arithmetic in integers, and long long keeps centre * from_size
    // from overflowing; e.g. to_size 4, from_size 2: offset 3 gives 7 * 2 / 8 = 1, offset 0 gives
    // 0.
    const long long centre = 2LL * offset + 1;
    return static_cast<int>(centre * from_size / (2LL * to_size));
}

bool masked_blit_within(const pixel_rect& r, int width, int height) {
    return !r.is_empty() && r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
}

}  // namespace

int stretch_masked(bitmap& dest, const mono_mask& mask, const pixel_rect& to, const bitmap& source,
                   const pixel_rect& from) {
    if (!dest.is_valid() || !source.is_valid() || !mask.is_valid() || to.is_empty()) return 0;
    if (!masked_blit_within(from, source.width(), source.height()) ||
        !masked_blit_within(from, mask.width(), mask.height()))
        return 0;
    const pixel_rect visible = to.intersect(dest.bounds());
    // A target wholly outside dest draws nothing but still counts as success.
    if (visible.is_empty()) return 1;
    source.flush();
    dest.flush();
    for (int y = visible.top; y < visible.bottom; ++y) {
        // The offset lies in [0, to.height()), so the sample is below from.height() and sy stays
        // inside `from`.
        const int sy = from.top + masked_blit_sample(y - to.top, to.height(), from.height());
        std::uint32_t* out = dest.row(y);
        const std::uint32_t* in = source.row(sy);
        for (int x = visible.left; x < visible.right; ++x) {
            const int sx = from.left + masked_blit_sample(x - to.left, to.width(), from.width());
            // AND with the mask (white where it is set, black where not), then OR with the picture.
            const std::uint32_t kept = mask.bit(sx, sy) ? out[x] : 0u;
            // The alpha byte is cleared, so the result holds only colour.
            out[x] = (kept | in[sx]) & 0xFFFFFFu;
        }
    }
    dest.mark_dirty();
    return 1;
}

int draw_transparent_bitmap(bitmap& dest, bitmap& source, rgb_color key, const pixel_rect& to, int picture_width,
                            int picture_height) {
    if (!source.is_valid() || picture_width < 1 || picture_height < 1 || picture_width > source.width() ||
        picture_height > source.height())
        return 0;
    mono_mask mask(picture_width, picture_height);
    if (!mask.is_valid()) return 0;
    source.flush();
    const std::uint32_t key_pixel = key.pixel();
    for (int y = 0; y < picture_height; ++y) {
        std::uint32_t* row = source.row(y);
        for (int x = 0; x < picture_width; ++x) {
            if ((row[x] & 0xFFFFFFu) != key_pixel) continue;
            mask.set_bit(x, y, true);
            // Black pixels make the OR leave the kept destination pixels as they were.
            row[x] = 0;
        }
    }
    source.mark_dirty();
    return stretch_masked(dest, mask, to, source, {0, 0, picture_width, picture_height});
}

}  // namespace qv::platform
