// Mix modes: how a pen or brush colour P combines with the pixel D already there, bit by bit. The
// value minus one is the truth table, bit (2 x P + D) giving the result for those two bits.
#pragma once

#include <cstdint>

namespace qv::platform {

enum class rop2 : std::uint8_t {
    black = 1,
    not_merge_pen = 2,
    mask_not_pen = 3,
    not_copy_pen = 4,
    mask_pen_not = 5,
    not_dest = 6,  // inverts the pixels, whatever the colour
    xor_pen = 7,
    not_mask_pen = 8,
    mask_pen = 9,
    not_xor_pen = 10,  // drawing twice with the same colour restores the pixels
    nop = 11,
    merge_not_pen = 12,
    copy_pen = 13,  // the default: the colour replaces the pixels
    merge_pen_not = 14,
    merge_pen = 15,
    white = 16,
};

// The 24 colour bits of a pixel after mixing `pen` into `dest`.
constexpr std::uint32_t mix_pixel(rop2 mode, std::uint32_t pen, std::uint32_t dest) {
    const unsigned table = static_cast<unsigned>(mode) - 1;
    std::uint32_t out = 0;
    if (table & 1) out |= ~pen & ~dest;
    if (table & 2) out |= ~pen & dest;
    if (table & 4) out |= pen & ~dest;
    if (table & 8) out |= pen & dest;
    return out & 0xFFFFFFu;
}

}  // namespace qv::platform
