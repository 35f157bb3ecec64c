// Unpacks arbitrary bytes. Whenever a block is accepted, zlib's raw inflate of the same stream must
// give the same data, and the buffer must end in zero bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/pack/packed_block.h"
#include "support/codec_samples.h"

namespace {

constexpr size_t header_size = 6;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) return 0;
    uint32_t out_size = 99;
    packed_buffer* b = unpack_block(data, static_cast<uint32_t>(size), &out_size);
    if (!b) {
        if (out_size != 0) __builtin_trap();
        return 0;
    }
    if (out_size < packed_length_bias) __builtin_trap();
    const size_t data_size = out_size - packed_length_bias;
    codec_samples::bytes expected;
    if (!codec_samples::zlib_inflate_raw(data + header_size, size - header_size, expected)) __builtin_trap();
    if (expected.size() != data_size) __builtin_trap();
    if (data_size > 0 && std::memcmp(expected.data(), b->bytes, data_size) != 0) __builtin_trap();
    for (size_t i = data_size; i <= out_size; ++i)
        if (b->bytes[i] != 0) __builtin_trap();
    free_packed_buffer(b);
    return 0;
}
