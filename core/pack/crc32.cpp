#include "core/pack/crc32.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr uint32_t crc_polynomial = 0xEDB88320u;
// Sixteen bytes per step: table k gives the CRC contribution of a byte that still has k bytes after it
// inside the step, so one step costs sixteen independent look-ups.
constexpr int crc_slices = 16;

using crc_tables_t = std::array<std::array<uint32_t, 256>, crc_slices>;

constexpr crc_tables_t make_crc_tables() {
    crc_tables_t t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ crc_polynomial : c >> 1;
        t[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n)
        for (int k = 1; k < crc_slices; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    return t;
}

constexpr crc_tables_t crc_tables = make_crc_tables();

}  // namespace

uint32_t crc32_update(uint32_t crc, const void* data, size_t length) {
    const auto* p = static_cast<const unsigned char*>(data);
    uint32_t c = ~crc;
    while (length >= crc_slices) {
        uint32_t w[4];
        std::memcpy(w, p, sizeof w);
        if constexpr (std::endian::native == std::endian::big)
            for (auto& x : w) x = __builtin_bswap32(x);
        w[0] ^= c;
        c = 0;
        for (int i = 0; i < 4; ++i) {
            const int k = crc_slices - 1 - 4 * i;
            c ^= crc_tables[k][w[i] & 0xFF] ^ crc_tables[k - 1][(w[i] >> 8) & 0xFF] ^
                 crc_tables[k - 2][(w[i] >> 16) & 0xFF] ^ crc_tables[k - 3][w[i] >> 24];
        }
        p += crc_slices;
        length -= crc_slices;
    }
    while (length--) c = (c >> 8) ^ crc_tables[0][(c ^ *p++) & 0xFF];
    return ~c;
}
