// Raw deflate decoder (RFC 1951), memory to memory. Accepts exactly the streams a strict decoder
// accepts: stored, fixed and dynamic blocks, no reserved block type, no invalid or over-subscribed
// code, no distance before the start of the output. Never reads past the input or writes past the
// output array, whatever the stream holds.
#pragma once

#include <cstddef>

// The output array: from the C heap (malloc/realloc); the caller owns it, also after a failure.
struct inflate_output {
    unsigned char* bytes = nullptr;
    size_t size = 0;      // bytes produced
    size_t capacity = 0;  // bytes allocated
};

// Decodes the stream at the start of `input`. The array grows as data arrives, never beyond
// `capacity_limit` bytes; producing more than `max_size` bytes is a failure (max_size <= capacity_limit).
// On success `consumed` is the number of input bytes the stream took, counting a partly used last byte; on
// failure, the input byte at which decoding stopped (at most input_length).
bool inflate_raw(const void* input, size_t input_length, size_t max_size, size_t capacity_limit, inflate_output& out,
                 size_t& consumed);
