#include "core/crc32.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr uint32_t crc_polynomial = 0xEDB88320u;
// Eight bytes per step: table k gives the CRC contribution of a byte that still has k bytes after it
// inside the step, so one step costs eight look-ups and no dependency between them.
constexpr int crc_slices = 8;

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
  while (length >= 8) {
    uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + 4, 4);
    if constexpr (std::endian::native == std::endian::big) {
      lo = __builtin_bswap32(lo);
      hi = __builtin_bswap32(hi);
    }
    lo ^= c;
    c = crc_tables[7][lo & 0xFF] ^ crc_tables[6][(lo >> 8) & 0xFF] ^ crc_tables[5][(lo >> 16) & 0xFF] ^
        crc_tables[4][lo >> 24] ^ crc_tables[3][hi & 0xFF] ^ crc_tables[2][(hi >> 8) & 0xFF] ^
        crc_tables[1][(hi >> 16) & 0xFF] ^ crc_tables[0][hi >> 24];
    p += 8;
    length -= 8;
  }
  while (length--) c = (c >> 8) ^ crc_tables[0][(c ^ *p++) & 0xFF];
  return ~c;
}
