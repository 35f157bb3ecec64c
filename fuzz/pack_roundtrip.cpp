// Packs arbitrary bytes; our unpack and zlib's raw inflate must both give them back, zlib must find
// the stream's end exactly where the CRC starts, and the CRC must be zlib's.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/pack/packed_block.h"
#include "support/codec_samples.h"

namespace {

constexpr size_t header_size = 6;
constexpr size_t crc_size = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) return 0;
    uint32_t packed_size = 0;
    packed_buffer* packed = pack_block(data, static_cast<uint32_t>(size), &packed_size);
    if (!packed || packed_size < header_size + 2 + crc_size) __builtin_trap();

    uint32_t out_size = 0;
    packed_buffer* back = unpack_block(packed->bytes, packed_size, &out_size);
    if (!back || out_size != size + packed_length_bias || (size && std::memcmp(back->bytes, data, size) != 0))
        __builtin_trap();
    free_packed_buffer(back);

    const auto* block = reinterpret_cast<const unsigned char*>(packed->bytes);
    const size_t stream_size = packed_size - header_size - crc_size;
    codec_samples::bytes out;
    size_t used = 0;
    if (!codec_samples::zlib_inflate_raw(block + header_size, stream_size, out, &used) || used != stream_size ||
        out.size() != size || (size && std::memcmp(out.data(), data, size) != 0))
        __builtin_trap();
    const uint32_t crc = static_cast<uint32_t>(crc32(0L, data, static_cast<uInt>(size)));
    if (codec_samples::read_u32(block + packed_size - crc_size) != crc) __builtin_trap();
    free_packed_buffer(packed);
    return 0;
}
