// Raw deflate encoder (RFC 1951) tuned like level 6 of the classic gzip encoder: 32 KB window, hash
// chains, lazy matching, and per block the cheapest of stored, fixed and dynamic Huffman coding.
#pragma once

#include <cstddef>

// Receives the compressed stream in pieces of at most deflate_stage_size bytes (stored data may come
// in larger pieces). May throw; the encoder keeps no state that outlives the call.
class mydeflate_sink {
public:
    virtual void write(const unsigned char* bytes, size_t count) = 0;

protected:
    ~mydeflate_sink() = default;
};

constexpr size_t deflate_stage_size = 16384;

// Compresses `length` bytes of `data` into one complete raw deflate stream ending with a final block.
// The same input always gives the same stream. Throws 1 when memory runs out.
void deflate_raw(const void* data, size_t length, mydeflate_sink& sink);
