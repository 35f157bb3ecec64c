// Constants of the raw deflate format (RFC 1951) shared by the encoder and the decoder.
#pragma once

#include <array>
#include <cstdint>

namespace deflate_format {

constexpr unsigned window_size = 32768;
constexpr unsigned min_match = 3;
constexpr unsigned max_match = 258;
constexpr unsigned max_code_bits = 15;        // literal/length and distance codes
constexpr unsigned max_length_code_bits = 7;  // the code that sends the code lengths
constexpr unsigned end_of_block = 256;
constexpr unsigned first_length_symbol = 257;
constexpr unsigned length_codes = 29;
constexpr unsigned literal_length_symbols = 286;  // 0-285 may appear in a stream
constexpr unsigned fixed_literal_length_symbols = 288;
constexpr unsigned distance_symbols = 30;
constexpr unsigned fixed_distance_symbols = 32;
constexpr unsigned code_length_symbols = 19;
constexpr unsigned max_stored_length = 65535;

enum block_type : unsigned { block_stored = 0, block_fixed = 1, block_dynamic = 2, block_reserved = 3 };

// Field widths of the block headers.
constexpr unsigned final_flag_bits = 1;
constexpr unsigned block_type_bits = 2;
constexpr unsigned block_header_bits = final_flag_bits + block_type_bits;
constexpr unsigned stored_length_bits = 16;
constexpr unsigned stored_length_mask = 0xFFFF;
constexpr unsigned stored_lengths_size = 4;  // LEN and its complement NLEN
constexpr unsigned hlit_bits = 5, hdist_bits = 5, hclen_bits = 4;
constexpr unsigned code_length_bits = 3;  // each length of the code-length code
constexpr unsigned min_distance_codes = 1;
constexpr unsigned min_code_length_codes = 4;

// Code-length symbols 16 (repeat previous 3-6), 17 (zeros 3-10) and 18 (zeros 11-138).
constexpr unsigned repeat_previous = 16, repeat_zero_short = 17, repeat_zero_long = 18;
struct repeat_code_t {
    unsigned min_count, max_count, extra_bits;
};
constexpr repeat_code_t repeat_codes[3] = {{3, 6, 2}, {3, 10, 3}, {11, 138, 7}};
constexpr const repeat_code_t& repeat_code(unsigned symbol) { return repeat_codes[symbol - repeat_previous]; }

constexpr uint16_t length_base[length_codes] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t length_extra[length_codes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t distance_base[distance_symbols] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                                      33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                                      1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t distance_extra[distance_symbols] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// Order in which the code-length code's own lengths are sent.
constexpr uint8_t code_length_order[code_length_symbols] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                            11, 4,  12, 3, 13, 2, 14, 1, 15};

// Lengths of the fixed Huffman codes.
constexpr uint8_t fixed_literal_length_bits(unsigned symbol) {
    return symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
}
constexpr uint8_t fixed_distance_bits = 5;

// Huffman codes go into the LSB-first bit stream starting with their most significant bit: both
// sides work with the code's bits reversed.
constexpr unsigned reverse_bits(unsigned v, unsigned len) {
    unsigned r = 0;
    for (unsigned i = 0; i < len; ++i, v >>= 1) r = (r << 1) | (v & 1);
    return r;
}

constexpr std::array<uint8_t, 256> make_byte_reversals() {
    std::array<uint8_t, 256> r{};
    for (unsigned v = 0; v < 256; ++v) r[v] = static_cast<uint8_t>(reverse_bits(v, 8));
    return r;
}
inline constexpr std::array<uint8_t, 256> byte_reversals = make_byte_reversals();

// reverse_bits for codes of at most 16 bits, a byte at a time.
constexpr unsigned reverse_code(unsigned v, unsigned len) {
    return ((unsigned{byte_reversals[v & 0xFF]} << 8) | byte_reversals[(v >> 8) & 0xFF]) >> (16 - len);
}

// The first code of each length of the canonical code that has count[len] codes of length len
// (count[0], the symbols without a code, does not take part).
constexpr void first_canonical_codes(const unsigned (&count)[max_code_bits + 1], unsigned (&first)[max_code_bits + 1]) {
    first[0] = 0;
    unsigned c = 0;
    for (unsigned len = 1; len <= max_code_bits; ++len) {
        c = (c + (len > 1 ? count[len - 1] : 0)) << 1;
        first[len] = c;
    }
}

}  // namespace deflate_format
