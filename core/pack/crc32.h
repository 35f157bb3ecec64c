// CRC-32 of the zlib/gzip family: reflected polynomial 0xEDB88320, register preset to all ones,
// result complemented. The CRC of no data is 0.
#pragma once

#include <cstddef>
#include <cstdint>

// Continues a CRC over more data: crc32_update(crc32_update(0, a), b) is the CRC of a followed by b.
uint32_t crc32_update(uint32_t crc, const void* data, size_t length);
