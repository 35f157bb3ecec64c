// Packs arbitrary bytes; our unpack and zlib's raw inflate must both give them back.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/packed_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  uint32_t packed_size = 0;
  packed_buffer* packed = pack_block(data, static_cast<uint32_t>(size), &packed_size);
  if (!packed || packed_size < 12) __builtin_trap();

  uint32_t out_size = 0;
  packed_buffer* back = unpack_block(packed->bytes, packed_size, &out_size);
  if (!back || out_size != size + 10 || (size && std::memcmp(back->bytes, data, size) != 0)) __builtin_trap();
  free_packed_buffer(back);

  std::vector<unsigned char> out(size + 1);
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) __builtin_trap();
  z.next_in = reinterpret_cast<Bytef*>(packed->bytes + 6);
  z.avail_in = packed_size - 10;  // exactly the stream: zlib must find its end there
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int r = inflate(&z, Z_FINISH);
  const bool same = r == Z_STREAM_END && z.total_out == size && z.avail_in == 0 &&
                    (size == 0 || std::memcmp(out.data(), data, size) == 0);
  inflateEnd(&z);
  if (!same) __builtin_trap();
  const uint32_t crc = static_cast<uint32_t>(crc32(0L, data, static_cast<uInt>(size)));
  const auto* t = reinterpret_cast<const unsigned char*>(packed->bytes + packed_size - 4);
  if ((uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24) != crc) __builtin_trap();
  free_packed_buffer(packed);
  return 0;
}
