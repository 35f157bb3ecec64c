// Packed block: a byte sequence in compressed form, as carried by pictures, the clipboard and the
// host link. Layout (integers little-endian): 0x1F 0x8B, uint32 data length + 10, a raw deflate
// stream (RFC 1951), uint32 CRC-32 of the data. Bytes after the CRC are ignored.
#pragma once

#include <cstddef>
#include <cstdint>

// Holder of a result; holder and byte array come from the C heap and always carry one spare zero
// byte beyond the reported size. Release with free_packed_buffer.
struct packed_buffer {
    char* bytes;
};

// The length field counts ten bytes beyond the data: unpacked text is followed by ten zero bytes.
constexpr uint32_t packed_length_bias = 10;
// Largest length field accepted: the field comes from outside, and nothing we pack is near this size.
constexpr uint32_t packed_block_max_length = 64u * 1024 * 1024;

// Packs `length` bytes. *out_size is the block length on success. Null when memory runs out or when
// length + 10 exceeds packed_block_max_length.
packed_buffer* pack_block(const void* data, uint32_t length, uint32_t* out_size);
// The same block, for data whose bytes from `repeat_from` on usually recur from one call to the next
// (deflate_raw's hint; 0: none).
packed_buffer* pack_block(const void* data, uint32_t length, uint32_t* out_size, size_t repeat_from);

// Checks and expands a block of `length` bytes. On success the buffer holds the data followed by zero
// bytes and *out_size is the length field (data length + 10). On any failure null, *out_size 0.
packed_buffer* unpack_block(const void* data, uint32_t length, uint32_t* out_size);

// Why a block did not unpack, and at which of its bytes (from 0) the fault was found.
enum class unpack_fault {
    none,
    too_short,        // fewer bytes than the magic and the length field (at: the block's length)
    no_magic,         // the first two bytes are not 0x1F 0x8B (at: the first that differs)
    length_field,     // the length field is below 10 or above packed_block_max_length (at: 2)
    broken_stream,    // the deflate stream is invalid, cut short, or longer than the length field (at: where
                      // decoding stopped)
    wrong_length,     // the stream ends having given fewer bytes than the length field says (at: its end)
    no_check_sum,     // the block ends before the four bytes of the CRC (at: where they should start)
    wrong_check_sum,  // the CRC differs from that of the data (at: the CRC)
    no_memory,        // the data could not be held (at: 0)
};
struct unpack_failure {
    unpack_fault fault = unpack_fault::none;
    size_t at = 0;
    uint32_t length_field = 0;  // the data length the field gives (without the 10), when it was read
    size_t unpacked = 0;        // bytes the stream gave before it failed or ended
};
// unpack_block, telling in `failure` (when not null) why it gave null.
packed_buffer* unpack_block(const void* data, uint32_t length, uint32_t* out_size, unpack_failure* failure);

// Frees the byte array and the holder; nothing for null.
void free_packed_buffer(packed_buffer* buffer);
