// Unpacks arbitrary bytes. Whenever a block is accepted, zlib's raw inflate of the same stream must
// give the same data, and the buffer must end in zero bytes.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/packed_block.h"

namespace {

constexpr size_t header_size = 6;

bool zlib_inflate(const uint8_t* in, size_t n, std::vector<unsigned char>& out) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  z.next_in = const_cast<uint8_t*>(in);
  z.avail_in = static_cast<uInt>(n);
  unsigned char chunk[16384];
  int r;
  do {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    r = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
  } while (r == Z_OK);
  inflateEnd(&z);
  return r == Z_STREAM_END;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  uint32_t out_size = 99;
  packed_buffer* b = unpack_block(data, static_cast<uint32_t>(size), &out_size);
  if (!b) {
    if (out_size != 0) __builtin_trap();
    return 0;
  }
  if (out_size < 10) __builtin_trap();
  const size_t data_size = out_size - 10;
  std::vector<unsigned char> expected;
  if (!zlib_inflate(data + header_size, size - header_size, expected)) __builtin_trap();
  if (expected.size() != data_size || std::memcmp(expected.data(), b->bytes, data_size) != 0) __builtin_trap();
  for (size_t i = data_size; i <= out_size; ++i)
    if (b->bytes[i] != 0) __builtin_trap();
  free_packed_buffer(b);
  return 0;
}
