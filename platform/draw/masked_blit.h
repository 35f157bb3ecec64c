// Drawing a picture with one key colour left out, stretched to a destination rectangle: where the
// picture holds the key colour the destination keeps its own pixels. The mask is a one-bit picture:
// a set bit marks a pixel of the destination that stays, a clear bit one that the picture covers.
// Stretching picks the nearest source pixel (no blending), so that key-colour pixels stay exact.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw/bitmap.h"
#include "platform/draw/pixel_rect.h"

namespace qv::platform {

class mono_mask {
public:
    mono_mask() = default;
    // A width x height mask, all bits clear; empty when a side is not in 1..max_bitmap_side.
    mono_mask(int width, int height);

    bool is_valid() const { return width_ > 0 && height_ > 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Outside the mask: clear, and writes are ignored.
    bool bit(int x, int y) const;
    void set_bit(int x, int y, bool on);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> bits_;
};

// Stretches the mask over `to` in `dest` as an AND (a clear bit blackens the pixel, a set bit keeps
// it), then the `from` block of `source` over the same rectangle as an OR. 1 on success; 0 (and
// `dest` unchanged) when a picture is empty, a rectangle is empty, `from` does not lie within both
// the source and the mask, or the mask is smaller than the source. Parts of `to` outside `dest` are
// left out.
int stretch_masked(bitmap& dest, const mono_mask& mask, const pixel_rect& to, const bitmap& source,
                   const pixel_rect& from);

// Draws the picture_width x picture_height picture at the top left of `source` into `to` with the
// key colour transparent. The key-colour pixels of `source` are black afterwards (the OR above
// needs them so). Answers what stretch_masked answered; 0 too when the picture size does not fit
// `source`.
int draw_transparent_bitmap(bitmap& dest, bitmap& source, rgb_color key, const pixel_rect& to, int picture_width,
                            int picture_height);

}  // namespace qv::platform
