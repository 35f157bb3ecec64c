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

// The same stream, for an input whose bytes from `repeat_from` on usually recur from one call to the
// next after a part that differs (an equation's settings after its header). The thread remembers
// the matcher's decisions over such a part once it has seen it twice (a few parts, each of at most
// deflate_repeat_max_bytes) and takes them over where it can prove that this input's own bytes
// before the part would not change them; everywhere else it matches as deflate_raw does. Inputs
// longer than deflate_repeat_max_input, and a repeat_from at or past the end, take deflate_raw's way.
void deflate_raw(const void* data, size_t length, mydeflate_sink& sink, size_t repeat_from);

constexpr size_t deflate_repeat_max_input = 16000;
constexpr size_t deflate_repeat_max_bytes = 8192;

// What the calling thread's remembered parts have done so far: input bytes whose decisions were
// taken over, recorded walks that an input's own bytes before the part lengthened (matched the
// ordinary way there), and parts recorded.
struct deflate_repeat_counts {
    size_t reused_bytes = 0;
    size_t lengthened_walks = 0;
    size_t recorded_parts = 0;
};
deflate_repeat_counts deflate_repeat_counts_of_thread();

// Whether the calling thread takes remembered parts over with the processor's wide vector
// instructions where it has them (the default), or with the portable code every processor runs, so
// that tests on any machine can compare the two.
void deflate_allow_wide_vectors(bool allowed);
